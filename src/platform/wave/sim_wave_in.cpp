/*
 * Simulates a microphone on the runtime's clock: the bytes heard since Start follow from elapsed
 * virtual time, and Pump pours them from the capture source into the queued buffers in order,
 * dropping what arrives while none is queued. Reschedule arms the one-shot timer for the time the
 * front buffer would be full, and the timer pumps and arms again.
 */
#include "platform/wave/sim_wave_in.h"

#include <algorithm>
#include <utility>

namespace corvane {

SimWaveIn::SimWaveIn(SimWaveDevices& devices)
    : devices_(devices), queue_(devices.runtime()), timer_(devices.runtime(), [this] {
        Pump();
        Reschedule();
      }) {}

MMRESULT SimWaveIn::Open(const WaveFormat& format, WaveDoneHandler done) {
  // A pending fault is consumed and returned before any other check, even on a closed device.
  if (auto fault = devices_.TakeFault(WaveCall::kOpen)) return *fault;
  if (queue_.IsOpen()) return MMSYSERR_ALLOCATED;
  if (!IsDevicePcm(format)) return WAVERR_BADFORMAT;
  // A capture source set before opening must match the format exactly; with none, the device hears
  // silence in the opened format.
  if (PcmSource* source = devices_.CaptureSource(); source && !(source->Format() == format)) {
    return WAVERR_BADFORMAT;
  }
  const MMRESULT result = queue_.Open(std::move(done));
  if (result != MMSYSERR_NOERROR) return result;
  format_ = format;
  silence_.emplace(format);
  started_ = false;
  fill_ = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT SimWaveIn::Prepare(WaveHeader& header) {
  if (auto fault = devices_.TakeFault(WaveCall::kPrepare)) return *fault;
  return queue_.Prepare(header);
}

MMRESULT SimWaveIn::Unprepare(WaveHeader& header) {
  if (auto fault = devices_.TakeFault(WaveCall::kUnprepare)) return *fault;
  return queue_.Unprepare(header);
}

MMRESULT SimWaveIn::AddBuffer(WaveHeader& header) {
  if (auto fault = devices_.TakeFault(WaveCall::kAddBuffer)) return *fault;
  // Pumping before queuing keeps audio heard while the queue was empty out of the new buffer.
  Pump();
  const MMRESULT result = queue_.Add(header);
  if (result != MMSYSERR_NOERROR) return result;
  header.bytes_recorded = 0;
  Reschedule();
  return MMSYSERR_NOERROR;
}

MMRESULT SimWaveIn::Start() {
  if (auto fault = devices_.TakeFault(WaveCall::kStart)) return *fault;
  if (!queue_.IsOpen()) return MMSYSERR_INVALHANDLE;
  // A repeated Start keeps the running clock and position.
  if (started_) return MMSYSERR_NOERROR;
  started_ = true;
  start_time_ = devices_.runtime().now();
  position_ = 0;
  fill_ = 0;
  Reschedule();
  return MMSYSERR_NOERROR;
}

MMRESULT SimWaveIn::Reset() {
  if (auto fault = devices_.TakeFault(WaveCall::kReset)) return *fault;
  if (!queue_.IsOpen()) return MMSYSERR_INVALHANDLE;
  Pump();
  // The partly filled front buffer reports the bytes it got before every buffer is returned.
  if (!queue_.Empty()) queue_.Front().bytes_recorded = fill_;
  started_ = false;
  fill_ = 0;
  timer_.Cancel();
  queue_.FinishAll();
  return MMSYSERR_NOERROR;
}

MMRESULT SimWaveIn::Close() {
  if (auto fault = devices_.TakeFault(WaveCall::kClose)) return *fault;
  const MMRESULT result = queue_.Close();
  if (result != MMSYSERR_NOERROR) return result;
  started_ = false;
  timer_.Cancel();
  return MMSYSERR_NOERROR;
}

std::uint64_t SimWaveIn::PositionAt(Millis time) const {
  const auto elapsed =
      static_cast<std::uint64_t>(std::max<Millis::rep>((time - start_time_).count(), 0));
  // For 22050 Hz mono 16-bit (44100 bytes a second), 30 ms gives 1323 bytes, cut to 1322 so only
  // whole frames count as heard.
  const std::uint64_t bytes = elapsed * format_.BytesPerSecond() / 1000;
  return bytes - bytes % format_.block_align;
}

Millis SimWaveIn::TimeOfPosition(std::uint64_t position) const {
  const std::uint64_t rate = format_.BytesPerSecond();
  // Rounds up so the timer never fires before the position is reached: 1280 bytes at 44100 bytes a
  // second is 29.02 ms, scheduled at 30.
  return start_time_ + Millis(static_cast<Millis::rep>((position * 1000 + rate - 1) / rate));
}

void SimWaveIn::Hear(std::span<std::uint8_t> out) {
  if (PcmSource* source = devices_.CaptureSource()) {
    source->Read(out);
  } else {
    silence_->Read(out);
  }
}

void SimWaveIn::Pump() {
  if (!started_) return;
  const std::uint64_t heard = PositionAt(devices_.runtime().now());
  while (position_ < heard) {
    const std::uint64_t available = heard - position_;
    // With no buffer queued, what is heard goes through the scratch array and is lost, but the
    // source still advances.
    if (queue_.Empty()) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(available, scratch_.size()));
      Hear(std::span(scratch_).first(n));
      position_ += n;
      continue;
    }
    WaveHeader& head = queue_.Front();
    const auto n =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(available, head.buffer_length - fill_));
    Hear(std::span(head.data + fill_, n));
    fill_ += n;
    position_ += n;
    if (fill_ == head.buffer_length) {
      head.bytes_recorded = head.buffer_length;
      fill_ = 0;
      queue_.FinishFront();
    }
  }
}

void SimWaveIn::Reschedule() {
  if (!started_ || queue_.Empty()) {
    timer_.Cancel();
    return;
  }
  timer_.ScheduleAt(TimeOfPosition(position_ + (queue_.Front().buffer_length - fill_)));
}

}  // namespace corvane
