#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/wave/wave_types.h"

namespace corvane {

// The bookkeeping every wave backend shares: the open state, the prepare rules, the buffers
// a device holds in the order they were queued, and the hand-back of each finished buffer
// to the runtime's loop. A finished buffer is reported only while the device that returned
// it is still open: Close (or destruction) cuts off notifications already posted, so a
// buffer given back by the last Reset never reaches a caller that has released it.
class WaveBufferQueue {
 public:
  explicit WaveBufferQueue(Runtime& runtime) : runtime_(runtime) {}
  WaveBufferQueue(const WaveBufferQueue&) = delete;
  WaveBufferQueue& operator=(const WaveBufferQueue&) = delete;

  bool IsOpen() const { return link_ != nullptr; }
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
  struct Link {
    WaveDoneHandler done;
  };
  void Report(WaveHeader& header);

  Runtime& runtime_;
  std::shared_ptr<Link> link_;
  std::vector<WaveHeader*> queued_;
};

}  // namespace corvane
