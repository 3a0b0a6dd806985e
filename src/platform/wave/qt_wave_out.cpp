#include "platform/wave/qt_wave_out.h"

#include <QMediaDevices>
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/wave/qt_wave_devices.h"

namespace corvane {
namespace {

// How often the sink is asked how far it has played.
constexpr int kPollMs = 10;
// The sink's buffer asked for: 150 ms (the sound server grants about 100 ms of it). A block
// written to a running stream is heard after at most this much audio, and the loop may be
// busy this long before the stream runs dry.
constexpr std::uint32_t kSinkBufferMs = 150;
// Silence a new stream starts with: the sound server may cut the first few milliseconds of
// a stream that joins a running output, and they must not be the first block's.
constexpr std::uint32_t kLeadInMs = 50;
// Room for the ends of a device's buffers before the list has to grow.
constexpr std::size_t kInitialEnds = 16;

}  // namespace

QtWaveOut::QtWaveOut(Runtime& runtime) : queue_(runtime) {
  ends_.reserve(kInitialEnds);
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
  lead_in_ = std::uint64_t{format_.BytesPerSecond()} * kLeadInMs / 1000 / format_.block_align *
             format_.block_align;
  return MMSYSERR_NOERROR;
}

MMRESULT QtWaveOut::Write(WaveHeader& header) {
  if (!queue_.IsOpen()) return MMSYSERR_INVALHANDLE;
  if (SinkBroken()) DropSink();
  if (!sink_) {
    // The stream starts with the first write, and again with the first write after a reset
    // or after the stream broke.
    if (const MMRESULT result = StartSink(); result != MMSYSERR_NOERROR) return result;
  }
  const MMRESULT result = queue_.Add(header);
  if (result != MMSYSERR_NOERROR) return result;
  if (!poll_.isActive()) poll_.start();
  return MMSYSERR_NOERROR;
}

MMRESULT QtWaveOut::StartSink() {
  // The stream positions start at 0 (DropSink): every buffer still queued, left by a stream
  // that broke, plays again from its start.
  // Unbuffered: the sink asks for one period at a time, and must get the queue as it is
  // now, not what a read-ahead buffer took from it earlier.
  if (!pull_.isOpen()) pull_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  sink_ = std::make_unique<QAudioSink>(device_, qt_format_);
  sink_->setBufferSize(static_cast<qsizetype>(std::uint64_t{format_.BytesPerSecond()} *
                                              kSinkBufferMs / 1000 / format_.block_align *
                                              format_.block_align));
  sink_->start(&pull_);
  if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
    const bool busy = sink_->error() == QAudio::OpenError;
    DropSink();
    return busy ? MMSYSERR_ALLOCATED : MMSYSERR_ERROR;
  }
  return MMSYSERR_NOERROR;
}

bool QtWaveOut::SinkBroken() const {
  return sink_ && sink_->state() == QAudio::StoppedState && sink_->error() != QAudio::NoError;
}

MMRESULT QtWaveOut::Reset() {
  if (!queue_.IsOpen()) return MMSYSERR_INVALHANDLE;
  DropSink();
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
  // The positions belong to the stream: the next one counts from 0.
  ends_.clear();
  pulled_ = 0;
  feed_index_ = 0;
  feed_offset_ = 0;
}

int QtWaveOut::Silence() const {
  return format_.bits_per_sample == 8 ? 0x80 : 0;
}

qint64 QtWaveOut::Pull(char* data, qint64 max_size) {
  if (max_size <= 0) return 0;
  const auto size = static_cast<std::uint64_t>(max_size);
  std::uint64_t given = 0;
  if (pulled_ < lead_in_) {
    given = std::min<std::uint64_t>(size, lead_in_ - pulled_);
    std::memset(data, Silence(), given);
  }
  while (given < size && feed_index_ < queue_.Size()) {
    const WaveHeader& header = queue_.At(feed_index_);
    const std::uint64_t n =
        std::min<std::uint64_t>(size - given, header.buffer_length - feed_offset_);
    std::memcpy(data + given, header.data + feed_offset_, n);
    given += n;
    feed_offset_ += static_cast<std::uint32_t>(n);
    if (feed_offset_ == header.buffer_length) {
      ends_.push_back(pulled_ + given);
      ++feed_index_;
      feed_offset_ = 0;
    }
  }
  // Silence keeps the stream running while nothing is queued.
  std::memset(data + given, Silence(), size - given);
  pulled_ += size;
  return max_size;
}

void QtWaveOut::Poll() {
  if (!sink_) return;
  if (SinkBroken()) {
    // Nothing more will play on this stream, and what it had taken may never have been
    // heard: the buffers stay queued for the next stream or for Reset.
    DropSink();
    return;
  }
  const auto played_usecs =
      static_cast<std::uint64_t>(std::max<qint64>(sink_->processedUSecs(), 0));
  // To the nearest byte: the sink counts whole microseconds, so a truncated position could
  // stay a byte short of a buffer's end until more has played.
  const std::uint64_t played = (played_usecs * format_.BytesPerSecond() + 500000) / 1000000;
  while (!ends_.empty() && ends_.front() <= played) {
    ends_.erase(ends_.begin());
    --feed_index_;
    queue_.FinishFront();
  }
  if (queue_.Empty()) poll_.stop();
}

}  // namespace corvane
