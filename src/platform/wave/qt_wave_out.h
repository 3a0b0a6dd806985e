#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/wave/audio_thread.h"
#include "platform/wave/byte_ring.h"
#include "platform/wave/sink_stream.h"
#include "platform/wave/wave_buffer_queue.h"
#include "platform/wave/wave_device.h"

namespace corvane {

// One output stream on the default output device.
//
// The first write starts the stream, and from then until Reset or Close it runs without a
// break (SinkStream): it plays the queued buffers in order, and silence whenever none is
// waiting, so a block that comes after a pause is heard within the sink's short buffer
// (about 100 ms). The stream runs on the audio thread: the buffers' bytes are copied into a
// ring it reads from, as far as the ring has room (a second of sound; the rest follows as it
// plays), so a main loop that is busy for longer than the sink's buffer does not break the
// sound off. The audio thread gets the bytes and gives back how far it has played; it shares
// nothing else with the main thread, on which every call here runs.
//
// Each buffer's end is the ring position of its last byte. The buffer is finished once the
// stream has played that far, so buffers come back at the pace they are heard, not when
// their bytes were copied.
//
// When the stream breaks (the sound server went away), no buffer counts as played: they
// all stay queued. The next Write starts a new stream, which plays them from the start of
// the first one, in order, before the new one; Reset returns them without playing them.
class QtWaveOut : public WaveOut {
 public:
  explicit QtWaveOut(Runtime& runtime);
  ~QtWaveOut() override;

  MMRESULT Open(const WaveFormat& format, WaveDoneHandler done) override;
  MMRESULT Prepare(WaveHeader& header) override { return queue_.Prepare(header); }
  MMRESULT Unprepare(WaveHeader& header) override { return queue_.Unprepare(header); }
  MMRESULT Write(WaveHeader& header) override;
  MMRESULT Reset() override;
  MMRESULT Close() override;

 private:
  MMRESULT StartStream();
  void StopStream();
  // Copies queued bytes into the ring as far as it has room.
  void Feed();
  void Poll();

  WaveBufferQueue queue_;
  QAudioDevice device_;
  QAudioFormat qt_format_;
  WaveFormat format_;
  ByteRing ring_;
  SinkStream stream_{ring_};
  std::shared_ptr<AudioThread> audio_;  // while this device has had a stream
  bool streaming_ = false;
  QTimer poll_;
  // For every queued buffer copied into the ring in full, in queue order: the ring position
  // of its end.
  std::vector<std::uint64_t> ends_;
  std::size_t feed_index_ = 0;  // first queued buffer not yet in the ring in full
  std::uint32_t feed_offset_ = 0;
};

}  // namespace corvane
