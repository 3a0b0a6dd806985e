#include "platform/wave/wave_buffer_queue.h"

#include <utility>

namespace corvane {
namespace {

// Room for the buffers of a device before the lists have to grow.
constexpr std::size_t kInitialCapacity = 16;

}  // namespace

WaveBufferQueue::WaveBufferQueue(Runtime& runtime)
    : reports_(runtime.CreatePostedEvent([this] { RunReports(); })) {
  queued_.reserve(kInitialCapacity);
  finished_.reserve(kInitialCapacity);
}

MMRESULT WaveBufferQueue::Open(WaveDoneHandler done) {
  if (IsOpen()) return MMSYSERR_ALLOCATED;
  done_ = std::move(done);
  open_ = true;
  ++generation_;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveBufferQueue::Close() {
  if (!IsOpen()) return MMSYSERR_INVALHANDLE;
  if (!queued_.empty()) return WAVERR_STILLPLAYING;
  open_ = false;
  // Reports not yet delivered die with the open device. The handler stays until the next
  // Open: a batch running now may be inside it.
  finished_.clear();
  reports_->Cancel();
  return MMSYSERR_NOERROR;
}

MMRESULT WaveBufferQueue::Prepare(WaveHeader& header) const {
  if (!IsOpen()) return MMSYSERR_INVALHANDLE;
  if (header.data == nullptr && header.buffer_length != 0) return MMSYSERR_INVALPARAM;
  header.flags |= kWaveHeaderPrepared;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveBufferQueue::Unprepare(WaveHeader& header) const {
  if (!IsOpen()) return MMSYSERR_INVALHANDLE;
  if (header.flags & kWaveHeaderInQueue) return WAVERR_STILLPLAYING;
  header.flags &= ~kWaveHeaderPrepared;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveBufferQueue::Add(WaveHeader& header) {
  if (!IsOpen()) return MMSYSERR_INVALHANDLE;
  if (!(header.flags & kWaveHeaderPrepared)) return WAVERR_UNPREPARED;
  if (header.flags & kWaveHeaderInQueue) return WAVERR_STILLPLAYING;
  if (header.data == nullptr || header.buffer_length == 0) return MMSYSERR_INVALPARAM;
  header.flags = (header.flags & ~kWaveHeaderDone) | kWaveHeaderInQueue;
  queued_.push_back(&header);
  return MMSYSERR_NOERROR;
}

void WaveBufferQueue::FinishFront() {
  WaveHeader& header = *queued_.front();
  queued_.erase(queued_.begin());
  Report(header);
}

void WaveBufferQueue::FinishAll() {
  for (WaveHeader* header : queued_) Report(*header);
  queued_.clear();
}

void WaveBufferQueue::Report(WaveHeader& header) {
  header.flags = (header.flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
  finished_.push_back(&header);
  reports_->Post();
}

WaveHeader& WaveBufferQueue::TakeFinished() {
  WaveHeader& header = *finished_.front();
  finished_.erase(finished_.begin());
  return header;
}

void WaveBufferQueue::RunReports() {
  if (!open_) return;
  // The handler may close, reopen or destroy the device: it runs from a copy, and the batch
  // stops as soon as the device it belongs to is gone. Each buffer leaves the list before it
  // is handed over, so a handler that lets pending events run (a nested run of this event)
  // hands over only the ones behind it, and every buffer goes out once, in order.
  const WaveDoneHandler done = done_;
  const std::uint64_t generation = generation_;
  std::size_t left = finished_.size();
  while (left > 0 && !finished_.empty()) {
    --left;
    WaveHeader& header = TakeFinished();
    DestroyedFlag::Scope scope(destroyed_);
    try {
      done(header);
    } catch (...) {
      // One failed report does not hold back the buffers behind it.
      if (scope.Destroyed()) throw;
      if (!open_ || generation_ != generation) throw;
      if (!finished_.empty()) reports_->Post();
      throw;
    }
    if (scope.Destroyed() || !open_ || generation_ != generation) return;
  }
  // Buffers that finished while the batch ran have posted the event already.
}

}  // namespace corvane
