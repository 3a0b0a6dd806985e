/*
 * Tests the pool that hands out and recycles byte blocks. Get reuses a freed block that is at
 * least the requested size and under twice it, preferring the least excess and the earlier block
 * on a tie; otherwise it allocates a new block of exactly the requested size. SizeOf reports a
 * block's size, FreeCount the blocks waiting for reuse, AllocationCount the blocks allocated, and
 * Free releases them all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "audio/audio_errors.h"
#include "audio/block_pool.h"

namespace corvane {
namespace {

struct BestFitCase {
  std::vector<std::size_t> free_sizes;  // returned to the pool in this order
  std::size_t request;
  int expected;  // index into free_sizes, or -1 for a new allocation
};

class BlockPoolBestFit : public ::testing::TestWithParam<BestFitCase> {};

TEST_P(BlockPoolBestFit, PicksTheClosestBlockBelowTwiceTheSize) {
  const BestFitCase& c = GetParam();
  BlockPool pool;
  std::vector<std::uint8_t*> blocks;
  // Every block is allocated first and then returned, so all are free and lie in free_sizes order.
  for (std::size_t size : c.free_sizes) blocks.push_back(pool.Get(size));
  for (std::uint8_t* block : blocks) pool.Return(block);

  std::uint8_t* got = pool.Get(c.request);
  if (c.expected < 0) {
    // A fresh block adds one allocation to those made for the free list.
    EXPECT_EQ(pool.AllocationCount(), c.free_sizes.size() + 1);
    EXPECT_EQ(BlockPool::SizeOf(got), c.request);
  } else {
    EXPECT_EQ(got, blocks[static_cast<std::size_t>(c.expected)]);
    EXPECT_EQ(pool.FreeCount(), c.free_sizes.size() - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockPoolBestFit,
    ::testing::Values(BestFitCase{{2000}, 1280, 0},              // excess below the request
                      BestFitCase{{2560}, 1280, -1},             // twice the size: never
                      BestFitCase{{2559}, 1280, 0},              // just below twice
                      BestFitCase{{1000}, 1280, -1},             // too small
                      BestFitCase{{2000, 1500, 1280}, 1280, 2},  // exact wins over closer
                      BestFitCase{{2000, 1500, 1600}, 1280, 1},  // least excess
                      BestFitCase{{1500, 1500}, 1280, 0},        // tie: the earlier block
                      BestFitCase{{1280, 1280}, 1280, 0},        // first exact match
                      BestFitCase{{}, 32, -1}));

TEST(BlockPool, BlocksKeepTheirSizeAndAlignmentAndFreeGivesAllBack) {
  BlockPool pool;
  std::uint8_t* a = pool.Get(32);
  std::uint8_t* b = pool.Get(1280);
  EXPECT_EQ(BlockPool::SizeOf(a), 32u);
  EXPECT_EQ(BlockPool::SizeOf(b), 1280u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % alignof(std::max_align_t), 0u);
  pool.Return(a);
  // A null return is ignored: only block a is free, since b is still out.
  pool.Return(nullptr);
  EXPECT_EQ(pool.FreeCount(), 1u);
  // Free leaves no allocations, including block b, which was never returned.
  pool.Free();
  EXPECT_EQ(pool.AllocationCount(), 0u);
  EXPECT_EQ(pool.FreeCount(), 0u);
}

TEST(BlockPool, AnImpossibleSizeRaisesTheAllocationError) {
  BlockPool pool;
  try {
    // The allocation fails, throws EACMAudioOutError and is not counted.
    pool.Get(std::numeric_limits<std::size_t>::max() - 4);
    FAIL() << "no exception";
  } catch (const EACMAudioOutError& error) {
    EXPECT_STREQ(error.what(), "Cannot allocate global memory.");
  }
  EXPECT_EQ(pool.AllocationCount(), 0u);
}

}  // namespace
}  // namespace corvane
