#pragma once

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QTimer>
#include <array>
#include <memory>

#include "shell/sound_player.h"

namespace corvane {

// The WAVE file image of built-in clip `index` (0 to 3, as TSound numbers them), from the
// program's resources; empty for any other index.
QByteArray BuiltInClip(int index);

// Plays the built-in clips on the desktop's default sound output, each in its own format,
// in the background: PlaySound starts a clip and returns at once. A new clip stops the one
// that is playing (there is no queue). Without a sound output nothing plays and nothing is
// said. Make it, and call it, on the thread of the Qt event loop, once the application
// object exists.
class ClipPlayer : public SoundPlayer {
 public:
  ClipPlayer();
  ~ClipPlayer() override;
  ClipPlayer(const ClipPlayer&) = delete;
  ClipPlayer& operator=(const ClipPlayer&) = delete;

  using SoundPlayer::PlaySound;
  void PlaySound(int index) override;

 private:
  // A clip ready to hand to the sound output: its format and its samples between a little
  // silence before (the sound server may cut the first milliseconds of a new stream) and
  // after (so a stream shorter than the server's buffer still starts).
  struct Clip {
    QAudioFormat format;
    QByteArray samples;
    int duration_ms = 0;
  };

  void Stop();

  static constexpr int kClipCount = 4;
  std::array<Clip, kClipCount> clips_;
  QBuffer source_;  // outlives the sink that reads from it
  std::unique_ptr<QAudioSink> sink_;
  // Closes the stream a while after its clip has played, so an idle client holds none open.
  QTimer release_;
};

}  // namespace corvane
