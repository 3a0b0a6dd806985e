#include "platform/wave/sink_stream.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace corvane {
namespace {

// How often the sink is asked how far it has played.
constexpr int kCheckMs = 10;

}  // namespace

SinkStream::~SinkStream() {
  Stop();
}

MMRESULT SinkStream::Start(const Setup& setup) {
  Stop();
  setup_ = setup;
  // Unbuffered: the sink asks for one period at a time and must get the ring as it is now.
  pull_ = std::make_unique<PullDevice>(*this);
  pull_->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  sink_ = std::make_unique<QAudioSink>(setup_.device, setup_.format);
  sink_->setBufferSize(static_cast<qsizetype>(setup_.buffer_bytes));
  sink_->start(pull_.get());
  if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
    const bool busy = sink_->error() == QAudio::OpenError;
    Stop();
    return busy ? MMSYSERR_ALLOCATED : MMSYSERR_ERROR;
  }
  check_ = std::make_unique<QTimer>();
  check_->setInterval(kCheckMs);
  check_->setTimerType(Qt::PreciseTimer);
  QObject::connect(check_.get(), &QTimer::timeout, [this] { Check(); });
  check_->start();
  return MMSYSERR_NOERROR;
}

void SinkStream::Stop() {
  check_.reset();
  if (sink_) sink_->stop();
  sink_.reset();
  pull_.reset();
  first_stretch_ = 0;
  stretch_count_ = 0;
  pulled_ = 0;
  heard_.store(0, std::memory_order_release);
  broken_.store(false, std::memory_order_release);
}

qint64 SinkStream::Pull(char* data, qint64 max_size) {
  if (max_size <= 0) return 0;
  const auto size = static_cast<std::uint64_t>(max_size);
  auto* out = reinterpret_cast<std::uint8_t*>(data);
  std::uint64_t given = 0;
  if (pulled_ < setup_.lead_in_bytes) {
    given = std::min<std::uint64_t>(size, setup_.lead_in_bytes - pulled_);
    std::memset(out, setup_.silence, given);
  }
  const std::uint64_t ring_at = ring_.Taken();
  const std::size_t taken = ring_.Read(std::span(out + given, size - given));
  if (taken > 0) AddStretch(pulled_ + given, ring_at, taken);
  given += taken;
  // Silence keeps the stream running while the ring is empty.
  std::memset(out + given, setup_.silence, size - given);
  pulled_ += size;
  return max_size;
}

void SinkStream::AddStretch(std::uint64_t stream, std::uint64_t ring, std::uint64_t length) {
  if (stretch_count_ > 0) {
    Stretch& last = stretches_[(first_stretch_ + stretch_count_ - 1) % kStretches];
    if (last.stream + last.length == stream && last.ring + last.length == ring) {
      last.length += length;
      return;
    }
  }
  if (stretch_count_ == kStretches) {
    // Not expected (the sink's buffer holds a few reads): the oldest counts as heard.
    const Stretch& oldest = stretches_[first_stretch_];
    heard_.store(oldest.ring + oldest.length, std::memory_order_release);
    first_stretch_ = (first_stretch_ + 1) % kStretches;
    --stretch_count_;
  }
  stretches_[(first_stretch_ + stretch_count_) % kStretches] = {stream, ring, length};
  ++stretch_count_;
}

void SinkStream::Check() {
  if (!sink_) return;
  if (sink_->state() == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
    // What the sink had taken may never have been heard: nothing more counts as heard.
    broken_.store(true, std::memory_order_release);
    check_->stop();
    return;
  }
  const auto played_usecs =
      static_cast<std::uint64_t>(std::max<qint64>(sink_->processedUSecs(), 0));
  // To the nearest byte: the sink counts whole microseconds, so a truncated position could
  // stay a byte short of a block's end until more has played.
  const std::uint64_t played = (played_usecs * setup_.bytes_per_second + 500000) / 1000000;
  std::uint64_t heard = heard_.load(std::memory_order_relaxed);
  while (stretch_count_ > 0) {
    const Stretch& oldest = stretches_[first_stretch_];
    if (played <= oldest.stream) break;
    heard = std::max(heard, oldest.ring + std::min(played - oldest.stream, oldest.length));
    if (played < oldest.stream + oldest.length) break;
    first_stretch_ = (first_stretch_ + 1) % kStretches;
    --stretch_count_;
  }
  heard_.store(heard, std::memory_order_release);
}

}  // namespace corvane
