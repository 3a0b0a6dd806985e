#include "platform/wave/wave_buffer_queue.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/runtime/sim_world.h"

namespace corvane {
namespace {

// Buffers that finish together are handed over in one batch; what a handler does in the
// middle of a batch decides what happens to the rest of it.
class WaveBufferQueueTest : public testing::Test {
 protected:
  // Queues and finishes all three buffers at once, as a reset does.
  void QueueAndFinishAll(WaveBufferQueue& queue) {
    for (WaveHeader& header : headers_) {
      header.data = data_.data();
      header.buffer_length = static_cast<std::uint32_t>(data_.size());
      ASSERT_EQ(queue.Prepare(header), MMSYSERR_NOERROR);
      ASSERT_EQ(queue.Add(header), MMSYSERR_NOERROR);
    }
    queue.FinishAll();
  }
  int Index(const WaveHeader& header) const { return static_cast<int>(&header - headers_.data()); }

  SimWorld world_{1};
  SimHost& host_ = world_.AddHost("client", "10.0.0.1");
  std::array<std::uint8_t, 4> data_{};
  std::array<WaveHeader, 3> headers_{};
  std::vector<int> reported_;
};

TEST_F(WaveBufferQueueTest, AFailingHandlerDoesNotHoldBackTheRestOfTheBatch) {
  WaveBufferQueue queue(host_);
  queue.Open([&](WaveHeader& header) {
    reported_.push_back(Index(header));
    if (Index(header) == 0) throw std::runtime_error("handler failed");
  });
  QueueAndFinishAll(queue);
  world_.RunFor(Millis(0));
  EXPECT_EQ(reported_, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(queue.Close(), MMSYSERR_NOERROR);
}

TEST_F(WaveBufferQueueTest, AHandlerThatClosesOrDestroysTheDeviceEndsTheBatch) {
  auto queue = std::make_unique<WaveBufferQueue>(host_);
  queue->Open([&](WaveHeader& header) {
    reported_.push_back(Index(header));
    queue.reset();
  });
  QueueAndFinishAll(*queue);
  world_.RunFor(Millis(0));
  EXPECT_EQ(reported_, std::vector<int>{0});

  // Closed and reopened from the handler: the old batch is gone, the new device reports.
  reported_.clear();
  WaveBufferQueue reopened(host_);
  bool first = true;
  reopened.Open([&](WaveHeader& header) {
    reported_.push_back(Index(header));
    if (!first) return;
    first = false;
    ASSERT_EQ(reopened.Close(), MMSYSERR_NOERROR);
    ASSERT_EQ(reopened.Open([&](WaveHeader& h) { reported_.push_back(10 + Index(h)); }),
              MMSYSERR_NOERROR);
    ASSERT_EQ(reopened.Add(headers_[2]), MMSYSERR_NOERROR);
    reopened.FinishFront();
  });
  QueueAndFinishAll(reopened);
  world_.RunFor(Millis(0));
  EXPECT_EQ(reported_, (std::vector<int>{0, 12}));
}

TEST_F(WaveBufferQueueTest, AHandlerThatLetsEventsRunStillGetsEachBufferOnceInOrder) {
  // Buffers 0 and 1 finish together; the handler for 0 finishes buffer 2 and lets pending
  // events run, so a nested run starts while buffer 0 is still being handed over.
  WaveBufferQueue queue(host_);
  queue.Open([&](WaveHeader& header) {
    reported_.push_back(Index(header));
    if (Index(header) != 0) return;
    queue.FinishFront();
    host_.processEvents();
  });
  for (WaveHeader& header : headers_) {
    header.data = data_.data();
    header.buffer_length = static_cast<std::uint32_t>(data_.size());
    ASSERT_EQ(queue.Prepare(header), MMSYSERR_NOERROR);
    ASSERT_EQ(queue.Add(header), MMSYSERR_NOERROR);
  }
  queue.FinishFront();
  queue.FinishFront();
  world_.RunFor(Millis(10));
  EXPECT_EQ(reported_, (std::vector<int>{0, 1, 2}));
  for (const WaveHeader& header : headers_) EXPECT_TRUE(header.flags & kWaveHeaderDone);
  EXPECT_EQ(queue.Close(), MMSYSERR_NOERROR);
}

}  // namespace
}  // namespace corvane
