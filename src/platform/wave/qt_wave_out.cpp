#include "platform/wave/qt_wave_out.h"

#include <QMediaDevices>
#include <span>
#include <utility>

#include "platform/wave/qt_wave_devices.h"

namespace corvane {
namespace {

// How often the stream's progress is read, finished buffers handed back and the ring
// topped up.
constexpr int kPollMs = 10;
// The sink's buffer asked for: 150 ms (the sound server grants about 100 ms of it). A block
// written to a running stream is heard after at most this much audio.
constexpr std::uint32_t kSinkBufferMs = 150;
// Silence a new stream starts with: the sound server may cut the first few milliseconds of
// a stream that joins a running output, and they must not be the first block's.
constexpr std::uint32_t kLeadInMs = 50;
// How much sound the ring holds: the main loop may be busy this long before it runs dry.
constexpr std::uint32_t kRingMs = 1000;
// Room for the ends of a device's buffers before the list has to grow.
constexpr std::size_t kInitialEnds = 16;

// `ms` of sound in `format`, in whole sample frames.
std::uint32_t Bytes(const WaveFormat& format, std::uint32_t ms) {
  return static_cast<std::uint32_t>(std::uint64_t{format.BytesPerSecond()} * ms / 1000 /
                                    format.block_align * format.block_align);
}

}  // namespace

QtWaveOut::QtWaveOut(Runtime& runtime) : queue_(runtime) {
  ends_.reserve(kInitialEnds);
  poll_.setInterval(kPollMs);
  poll_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
}

QtWaveOut::~QtWaveOut() {
  StopStream();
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
  if (streaming_ && stream_.Broken()) StopStream();
  if (!streaming_) {
    // The stream starts with the first write, and again with the first write after a reset
    // or after the stream broke.
    if (const MMRESULT result = StartStream(); result != MMSYSERR_NOERROR) return result;
  }
  const MMRESULT result = queue_.Add(header);
  if (result != MMSYSERR_NOERROR) return result;
  Feed();
  if (!poll_.isActive()) poll_.start();
  return MMSYSERR_NOERROR;
}

MMRESULT QtWaveOut::StartStream() {
  if (!audio_) audio_ = AudioThread::Acquire();
  // The ring positions start at 0 (StopStream): every buffer still queued, left by a
  // stream that broke, is copied again and plays from its start.
  ring_.Reset(Bytes(format_, kRingMs));
  SinkStream::Setup setup;
  setup.device = device_;
  setup.format = qt_format_;
  setup.bytes_per_second = format_.BytesPerSecond();
  setup.buffer_bytes = Bytes(format_, kSinkBufferMs);
  setup.lead_in_bytes = Bytes(format_, kLeadInMs);
  setup.silence = format_.bits_per_sample == 8 ? 0x80 : 0;
  MMRESULT result = MMSYSERR_ERROR;
  audio_->Run([&] { result = stream_.Start(setup); });
  streaming_ = result == MMSYSERR_NOERROR;
  return result;
}

void QtWaveOut::StopStream() {
  poll_.stop();
  if (streaming_) audio_->Run([this] { stream_.Stop(); });
  streaming_ = false;
  // The positions belong to the stream: the next one counts from 0.
  ends_.clear();
  feed_index_ = 0;
  feed_offset_ = 0;
}

MMRESULT QtWaveOut::Reset() {
  if (!queue_.IsOpen()) return MMSYSERR_INVALHANDLE;
  StopStream();
  queue_.FinishAll();
  return MMSYSERR_NOERROR;
}

MMRESULT QtWaveOut::Close() {
  const MMRESULT result = queue_.Close();
  if (result != MMSYSERR_NOERROR) return result;
  StopStream();
  return MMSYSERR_NOERROR;
}

void QtWaveOut::Feed() {
  while (feed_index_ < queue_.Size()) {
    const WaveHeader& header = queue_.At(feed_index_);
    const std::size_t n =
        ring_.Write(std::span(header.data + feed_offset_, header.buffer_length - feed_offset_));
    feed_offset_ += static_cast<std::uint32_t>(n);
    if (feed_offset_ < header.buffer_length) return;  // the ring is full
    ends_.push_back(ring_.Written());
    ++feed_index_;
    feed_offset_ = 0;
  }
}

void QtWaveOut::Poll() {
  if (!streaming_) return;
  if (stream_.Broken()) {
    // Nothing more will play on this stream, and what it had taken may never have been
    // heard: the buffers stay queued for the next stream or for Reset.
    StopStream();
    return;
  }
  const std::uint64_t heard = stream_.Heard();
  while (!ends_.empty() && ends_.front() <= heard) {
    ends_.erase(ends_.begin());
    --feed_index_;
    queue_.FinishFront();
  }
  Feed();
  if (queue_.Empty()) poll_.stop();
}

}  // namespace corvane
