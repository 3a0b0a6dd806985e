/*
 * Simulates an output stream on the runtime's clock: buffers written back to back form a run, and
 * each buffer's start and end times are computed from the run's start and the bytes played before
 * it. The one-shot timer fires at the front buffer's end, records it and arms for the next; Reset
 * records only the part of the front buffer heard so far.
 */
#include "platform/wave/sim_wave_out.h"

#include <algorithm>
#include <utility>

namespace corvane {

SimWaveOut::SimWaveOut(SimWaveDevices& devices, int stream)
    : devices_(devices),
      stream_(stream),
      queue_(devices.runtime()),
      timer_(devices.runtime(), [this] { HeadPlayed(); }) {}

MMRESULT SimWaveOut::Open(const WaveFormat& format, WaveDoneHandler done) {
  if (auto fault = devices_.TakeFault(WaveCall::kOpen)) return *fault;
  if (queue_.IsOpen()) return MMSYSERR_ALLOCATED;
  if (!IsDevicePcm(format)) return WAVERR_BADFORMAT;
  const MMRESULT result = queue_.Open(std::move(done));
  if (result != MMSYSERR_NOERROR) return result;
  format_ = format;
  playing_ = false;
  return MMSYSERR_NOERROR;
}

MMRESULT SimWaveOut::Prepare(WaveHeader& header) {
  if (auto fault = devices_.TakeFault(WaveCall::kPrepare)) return *fault;
  return queue_.Prepare(header);
}

MMRESULT SimWaveOut::Unprepare(WaveHeader& header) {
  if (auto fault = devices_.TakeFault(WaveCall::kUnprepare)) return *fault;
  return queue_.Unprepare(header);
}

MMRESULT SimWaveOut::Write(WaveHeader& header) {
  if (auto fault = devices_.TakeFault(WaveCall::kWrite)) return *fault;
  const MMRESULT result = queue_.Add(header);
  if (result != MMSYSERR_NOERROR) return result;
  // A write while idle starts a new run now; a write during a run only queues behind it.
  if (!playing_) {
    playing_ = true;
    run_start_ = devices_.runtime().now();
    run_bytes_ = 0;
    ScheduleHead();
  }
  return MMSYSERR_NOERROR;
}

MMRESULT SimWaveOut::Reset() {
  if (auto fault = devices_.TakeFault(WaveCall::kReset)) return *fault;
  if (!queue_.IsOpen()) return MMSYSERR_INVALHANDLE;
  if (playing_) {
    const WaveHeader& head = queue_.Front();
    const Millis start = TimeOfRunBytes(run_bytes_);
    const Millis now = devices_.runtime().now();
    // Records the front buffer cut off, marked incomplete: 20 ms into a 1280-byte buffer at 44100
    // bytes a second, 882 bytes are recorded.
    if (now > start) {
      std::uint64_t played =
          static_cast<std::uint64_t>((now - start).count()) * format_.BytesPerSecond() / 1000;
      played -= played % format_.block_align;
      played = std::min<std::uint64_t>(played, head.buffer_length);
      devices_.Recorder().Add(stream_, start, now, false,
                              std::span(head.data, static_cast<std::size_t>(played)));
    }
  }
  playing_ = false;
  timer_.Cancel();
  queue_.FinishAll();
  return MMSYSERR_NOERROR;
}

MMRESULT SimWaveOut::Close() {
  if (auto fault = devices_.TakeFault(WaveCall::kClose)) return *fault;
  const MMRESULT result = queue_.Close();
  if (result != MMSYSERR_NOERROR) return result;
  playing_ = false;
  timer_.Cancel();
  return MMSYSERR_NOERROR;
}

Millis SimWaveOut::TimeOfRunBytes(std::uint64_t bytes) const {
  const std::uint64_t rate = format_.BytesPerSecond();
  // Times count from the run's start, rounding up, so rounding never builds up: 1280-byte buffers
  // at 44100 bytes a second end at 30, 59, 88 ms.
  return run_start_ + Millis(static_cast<Millis::rep>((bytes * 1000 + rate - 1) / rate));
}

void SimWaveOut::ScheduleHead() {
  timer_.ScheduleAt(TimeOfRunBytes(run_bytes_ + queue_.Front().buffer_length));
}

void SimWaveOut::HeadPlayed() {
  if (!playing_ || queue_.Empty()) return;
  const WaveHeader& head = queue_.Front();
  const std::uint64_t end_bytes = run_bytes_ + head.buffer_length;
  devices_.Recorder().Add(stream_, TimeOfRunBytes(run_bytes_), TimeOfRunBytes(end_bytes), true,
                          std::span(head.data, head.buffer_length));
  run_bytes_ = end_bytes;
  queue_.FinishFront();
  if (queue_.Empty()) {
    // An empty queue ends the run; the next write starts a fresh one at its own time.
    playing_ = false;
  } else {
    ScheduleHead();
  }
}

}  // namespace corvane
