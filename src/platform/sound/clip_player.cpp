#include "platform/sound/clip_player.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <cstdint>
#include <span>

#include "audio/wav_file.h"

// The clips are compiled into this library as a Qt resource; a static library has to
// register it itself, once, at global scope.
static void InitSoundResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(sounds);
    return true;
  }();
  (void)registered;
}

namespace corvane {
namespace {

constexpr const char* kClipFiles[] = {
    ":/corvane/sounds/click.wav",
    ":/corvane/sounds/newclient.wav",
    ":/corvane/sounds/bye.wav",
    ":/corvane/sounds/calc.wav",
};

constexpr int kLeadInMs = 50;
constexpr int kTailMs = 250;
// How long a stream stays open after its clip has been handed over.
constexpr int kReleaseAfterMs = 1000;

// Silence of `ms` milliseconds in `format` (unsigned 8-bit samples rest at 0x80).
QByteArray Silence(const QAudioFormat& format, int ms) {
  const qint32 bytes = format.bytesForDuration(qint64{ms} * 1000);
  return QByteArray(bytes, format.sampleFormat() == QAudioFormat::UInt8 ? '\x80' : '\0');
}

}  // namespace

QByteArray BuiltInClip(int index) {
  InitSoundResources();
  if (index < 0 || index >= static_cast<int>(std::size(kClipFiles))) return {};
  QFile file(kClipFiles[index]);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

ClipPlayer::ClipPlayer() {
  for (int i = 0; i < kClipCount; ++i) {
    const QByteArray image = BuiltInClip(i);
    WavAudio audio;
    try {
      audio = ParseWav(std::span(reinterpret_cast<const std::uint8_t*>(image.constData()),
                                 static_cast<std::size_t>(image.size())));
    } catch (const EWavFileError&) {
      continue;  // a clip that cannot be read stays empty and plays nothing
    }
    if (audio.data.empty()) continue;
    Clip& clip = clips_[i];
    clip.format.setSampleRate(static_cast<int>(audio.format.nSamplesPerSec()));
    clip.format.setChannelCount(audio.format.nChannels());
    clip.format.setSampleFormat(audio.format.wBitsPerSample() == 8 ? QAudioFormat::UInt8
                                                                   : QAudioFormat::Int16);
    clip.duration_ms = static_cast<int>(
        clip.format.durationForBytes(static_cast<qint32>(audio.data.size())) / 1000);
    clip.samples = Silence(clip.format, kLeadInMs);
    clip.samples.append(reinterpret_cast<const char*>(audio.data.data()),
                        static_cast<qsizetype>(audio.data.size()));
    clip.samples.append(Silence(clip.format, kTailMs));
  }
  release_.setSingleShot(true);
  QObject::connect(&release_, &QTimer::timeout, [this] { Stop(); });
}

ClipPlayer::~ClipPlayer() {
  Stop();
}

void ClipPlayer::PlaySound(int index) {
  if (index < 0 || index >= kClipCount) return;
  Stop();
  const Clip& clip = clips_[index];
  if (clip.samples.isEmpty()) return;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return;
  source_.setData(clip.samples);  // shares the bytes, copies nothing
  if (!source_.open(QIODevice::ReadOnly)) return;
  sink_ = std::make_unique<QAudioSink>(device, clip.format);
  sink_->start(&source_);
  if (sink_->error() != QAudio::NoError) {
    Stop();  // the output refused the stream: stay silent
    return;
  }
  release_.start(kLeadInMs + clip.duration_ms + kTailMs + kReleaseAfterMs);
}

void ClipPlayer::Stop() {
  release_.stop();
  if (sink_) {
    sink_->stop();
    sink_.reset();
  }
  source_.close();
}

}  // namespace corvane
