/*
 * Checks that enciphering and deciphering a buffer with TLbDES make no heap allocation, counting
 * only around the two calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "features/lb_des.h"
#include "heap_counter.h"

// The voice path's buffer operations never allocate.
namespace corvane {
namespace {

TEST(LbDES, BufferOperationsDoNotAllocate) {
  CORVANE_REQUIRE_HEAP_COUNT();
  TLbDES des;
  des.SetKeyFromPhrase("voice");
  std::vector<std::uint8_t> plain(133, 0x5A), cipher(136), back(136);
  const std::size_t before = test_support::HeapAllocations();
  // 133 bytes grow to 136, seventeen 8-byte blocks, and deciphering gives back the original 133.
  const std::size_t length = des.EncipherBuffer(plain, cipher);
  const std::size_t count = des.DecipherBuffer(std::span(cipher).first(length), back);
  EXPECT_EQ(test_support::HeapAllocations(), before);
  EXPECT_EQ(count, 133u);
}

}  // namespace
}  // namespace corvane
