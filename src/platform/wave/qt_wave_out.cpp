#include "platform/wave/qt_wave_out.h"

#include <QMediaDevices>
#include <algorithm>
#include <utility>

#include "platform/wave/qt_wave_devices.h"

namespace corvane {
namespace {

// How often the sink is fed and asked how far it has played.
constexpr int kPollMs = 10;
// The sink's own buffer: 200 ms, enough to ride out a busy main thread.
constexpr std::uint32_t kSinkBufferDivisor = 5;

}  // namespace

QtWaveOut::QtWaveOut(Runtime& runtime) : queue_(runtime) {
  poll_.setInterval(kPollMs);
  poll_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
}

QtWaveOut::~QtWaveOut() {
  DropSink();
}

MMRESULT QtWaveOut::Open(const WaveFormat& format, WaveDoneHandler done) {
  if (queue_.IsOpen()) return MMSYSERR_ALLOCATED;
  QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (const MMRESULT check = CheckQtDevice(device, format); check != MMSYSERR_NOERROR) {
    return check;
  }
  const MMRESULT result = queue_.Open(std::move(done));
  if (result != MMSYSERR_NOERROR) return result;
  device_ = std::move(device);
  qt_format_ = ToQtAudioFormat(format);
  format_ = format;
  return MMSYSERR_NOERROR;
}

MMRESULT QtWaveOut::Write(WaveHeader& header) {
  if (!queue_.IsOpen()) return MMSYSERR_INVALHANDLE;
  if (!sink_) {
    // The stream starts with the first write, and again with the first write after a reset.
    sink_ = std::make_unique<QAudioSink>(device_, qt_format_);
    sink_->setBufferSize(static_cast<qsizetype>(format_.BytesPerSecond() / kSinkBufferDivisor));
    io_ = sink_->start();
    if (io_ == nullptr || sink_->error() != QAudio::NoError) {
      const bool busy = sink_->error() == QAudio::OpenError;
      DropSink();
      return busy ? MMSYSERR_ALLOCATED : MMSYSERR_ERROR;
    }
    written_ = 0;
    feed_index_ = 0;
    feed_offset_ = 0;
  }
  const MMRESULT result = queue_.Add(header);
  if (result != MMSYSERR_NOERROR) return result;
  const std::uint64_t before = ends_.empty() ? written_ : std::max(ends_.back(), written_);
  ends_.push_back(before + header.buffer_length);
  Feed();
  if (!poll_.isActive()) poll_.start();
  return MMSYSERR_NOERROR;
}

MMRESULT QtWaveOut::Reset() {
  if (!queue_.IsOpen()) return MMSYSERR_INVALHANDLE;
  DropSink();
  ends_.clear();
  queue_.FinishAll();
  return MMSYSERR_NOERROR;
}

MMRESULT QtWaveOut::Close() {
  const MMRESULT result = queue_.Close();
  if (result != MMSYSERR_NOERROR) return result;
  DropSink();
  return MMSYSERR_NOERROR;
}

void QtWaveOut::DropSink() {
  poll_.stop();
  if (sink_) sink_->stop();
  sink_.reset();
  io_ = nullptr;
}

void QtWaveOut::Feed() {
  while (io_ != nullptr && feed_index_ < queue_.Size()) {
    const qint64 room = sink_->bytesFree();
    if (room <= 0) return;
    const WaveHeader& header = queue_.At(feed_index_);
    const qint64 n = std::min<qint64>(room, header.buffer_length - feed_offset_);
    const qint64 taken = io_->write(reinterpret_cast<const char*>(header.data) + feed_offset_, n);
    if (taken <= 0) return;
    feed_offset_ += static_cast<std::uint32_t>(taken);
    written_ += static_cast<std::uint64_t>(taken);
    if (feed_offset_ == header.buffer_length) {
      ++feed_index_;
      feed_offset_ = 0;
    }
  }
}

void QtWaveOut::Poll() {
  if (!sink_) return;
  if (sink_->state() == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
    // The stream broke (the sound server went away): nothing more will play, so every
    // buffer comes back now; the next write opens a new stream.
    DropSink();
    ends_.clear();
    queue_.FinishAll();
    return;
  }
  Feed();
  const auto played_usecs =
      static_cast<std::uint64_t>(std::max<qint64>(sink_->processedUSecs(), 0));
  // To the nearest byte: the sink counts whole microseconds, so a truncated position could
  // stay a byte short of the end of the last buffer for good.
  const std::uint64_t played = (played_usecs * format_.BytesPerSecond() + 500000) / 1000000;
  while (!queue_.Empty() && feed_index_ > 0 && ends_.front() <= played) {
    ends_.erase(ends_.begin());
    --feed_index_;
    queue_.FinishFront();
  }
  if (queue_.Empty()) poll_.stop();
}

}  // namespace corvane
