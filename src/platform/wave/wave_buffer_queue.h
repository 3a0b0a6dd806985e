#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/destroyed_flag.h"
#include "platform/runtime/runtime.h"
#include "platform/wave/wave_types.h"

namespace corvane {

// The bookkeeping every wave backend shares: the open state, the prepare rules, the buffers
// a device holds in the order they were queued, and the hand-back of each finished buffer
// to the runtime's loop. A finished buffer is reported only while the device that returned
// it is still open: Close (or destruction) cuts off notifications already posted, so a
// buffer given back by the last Reset never reaches a caller that has released it.
//
// Finished buffers wait in a list and go to the done handler in one posted event per batch
// (the event is made once, the list keeps its capacity), so that steady-state audio
// allocates nothing. A batch is what had finished when the event ran; buffers that finish
// while it runs (a handler that resets the device) go in the next one. A handler may let
// pending events run: a nested run hands over the buffers behind the one being handled,
// and each buffer is still handed over exactly once, in the order it finished.
class WaveBufferQueue {
 public:
  explicit WaveBufferQueue(Runtime& runtime);
  WaveBufferQueue(const WaveBufferQueue&) = delete;
  WaveBufferQueue& operator=(const WaveBufferQueue&) = delete;

  bool IsOpen() const { return open_; }
  // MMSYSERR_ALLOCATED when already open.
  MMRESULT Open(WaveDoneHandler done);
  // WAVERR_STILLPLAYING while buffers are queued.
  MMRESULT Close();

  MMRESULT Prepare(WaveHeader& header) const;
  MMRESULT Unprepare(WaveHeader& header) const;
  // Checks a header for queueing and appends it.
  MMRESULT Add(WaveHeader& header);

  bool Empty() const { return queued_.empty(); }
  std::size_t Size() const { return queued_.size(); }
  WaveHeader& Front() const { return *queued_.front(); }
  WaveHeader& At(std::size_t index) const { return *queued_[index]; }

  // The first queued buffer is finished: marked done, taken off and reported.
  void FinishFront();
  // Every queued buffer is finished, in queue order.
  void FinishAll();

 private:
  void Report(WaveHeader& header);
  // Takes the first finished buffer off the list.
  WaveHeader& TakeFinished();
  void RunReports();

  std::unique_ptr<PostedEvent> reports_;
  WaveDoneHandler done_;
  bool open_ = false;
  std::uint64_t generation_ = 0;  // counts opens, so a batch stops at a close and reopen
  std::vector<WaveHeader*> queued_;
  std::vector<WaveHeader*> finished_;  // reported, not yet handed to the done handler
  DestroyedFlag destroyed_;
};

}  // namespace corvane
