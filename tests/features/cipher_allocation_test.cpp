#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "features/lb_des.h"

// Counts heap allocations made by this thread, to show that the voice path's buffer
// operations never allocate.
namespace {
thread_local std::size_t allocations = 0;
}

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace corvane {
namespace {

TEST(LbDES, BufferOperationsDoNotAllocate) {
  TLbDES des;
  des.SetKeyFromPhrase("voice");
  std::vector<std::uint8_t> plain(133, 0x5A), cipher(136), back(136);
  const std::size_t before = allocations;
  const std::size_t length = des.EncipherBuffer(plain, cipher);
  const std::size_t count = des.DecipherBuffer(std::span(cipher).first(length), back);
  EXPECT_EQ(allocations, before);
  EXPECT_EQ(count, 133u);
}

}  // namespace
}  // namespace corvane
