#include "platform/wave/wave_buffer_queue.h"

#include <utility>

namespace corvane {

MMRESULT WaveBufferQueue::Open(WaveDoneHandler done) {
  if (IsOpen()) return MMSYSERR_ALLOCATED;
  link_ = std::make_shared<Link>(Link{std::move(done)});
  return MMSYSERR_NOERROR;
}

MMRESULT WaveBufferQueue::Close() {
  if (!IsOpen()) return MMSYSERR_INVALHANDLE;
  if (!queued_.empty()) return WAVERR_STILLPLAYING;
  link_.reset();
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
  std::weak_ptr<Link> link = link_;
  runtime_.post([link, &header] {
    if (auto alive = link.lock()) alive->done(header);
  });
}

}  // namespace corvane
