#include "platform/wave/byte_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace corvane {
namespace {

std::vector<std::uint8_t> Bytes(std::uint8_t from, std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(from + i);
  return bytes;
}

TEST(ByteRingTest, TakesWhatFitsGivesWhatItHoldsAndWrapsInOrder) {
  ByteRing ring;
  ring.Reset(6);  // rounded up to 8
  EXPECT_EQ(ring.Room(), 8u);
  EXPECT_EQ(ring.Write(Bytes(0, 5)), 5u);
  std::vector<std::uint8_t> out(4);
  EXPECT_EQ(ring.Read(out), 4u);
  EXPECT_EQ(out, Bytes(0, 4));
  // Wraps round the end: 1 byte left over plus 7 new ones fill it, the rest is refused.
  EXPECT_EQ(ring.Write(Bytes(5, 10)), 7u);
  EXPECT_EQ(ring.Room(), 0u);
  out.assign(10, 0xEE);
  EXPECT_EQ(ring.Read(out), 8u);
  EXPECT_EQ(std::vector(out.begin(), out.begin() + 8), Bytes(4, 8));
  EXPECT_EQ(ring.Read(out), 0u) << "empty";
  EXPECT_EQ(ring.Written(), 12u);
  EXPECT_EQ(ring.Taken(), 12u);
  ring.Reset(4);  // keeps its storage, starts again at 0
  EXPECT_EQ(ring.Written(), 0u);
  EXPECT_EQ(ring.Room(), 8u);
}

// A writer and a reader on their own threads, in chunks that never line up with the ring's
// size: every byte arrives once, in order.
TEST(ByteRingTest, EveryByteCrossesBetweenTwoThreadsInOrder) {
  constexpr std::size_t kTotal = 1 << 22;
  ByteRing ring;
  ring.Reset(1000);
  std::thread writer([&] {
    std::size_t sent = 0;
    while (sent < kTotal) {
      const auto chunk =
          Bytes(static_cast<std::uint8_t>(sent), std::min<std::size_t>(333, kTotal - sent));
      sent += ring.Write(chunk);
    }
  });
  std::size_t received = 0;
  std::size_t wrong = 0;
  std::vector<std::uint8_t> out(517);
  while (received < kTotal) {
    const std::size_t n = ring.Read(out);
    for (std::size_t i = 0; i < n; ++i) {
      if (out[i] != static_cast<std::uint8_t>(received + i)) ++wrong;
    }
    received += n;
  }
  writer.join();
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(ring.Taken(), kTotal);
}

}  // namespace
}  // namespace corvane
