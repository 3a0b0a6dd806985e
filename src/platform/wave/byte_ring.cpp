/*
 * Lets one writer and one reader share a power-of-two byte buffer without a lock. Each side reads
 * the other's running total, works out the free or filled span, copies it in at most two pieces
 * across the wrap, and then publishes its new total.
 */
#include "platform/wave/byte_ring.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace corvane {

void ByteRing::Reset(std::size_t capacity) {
  // A capacity of 0 becomes 1, and 1000 becomes 1024.
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(capacity, 1));
  // The buffer never shrinks, so the mask follows the buffer's actual size. Reset(1024) after
  // Reset(4096) keeps 4096 bytes.
  if (bytes_.size() < size) bytes_.assign(size, 0);
  mask_ = bytes_.size() - 1;
  head_.store(0, std::memory_order_relaxed);
  tail_.store(0, std::memory_order_relaxed);
}

std::size_t ByteRing::Room() const {
  const std::uint64_t head = head_.load(std::memory_order_relaxed);
  const std::uint64_t tail = tail_.load(std::memory_order_acquire);
  // The totals are 64-bit and only grow, so head minus tail is exactly the fill.
  return bytes_.size() - static_cast<std::size_t>(head - tail);
}

std::size_t ByteRing::Write(std::span<const std::uint8_t> bytes) {
  const std::uint64_t head = head_.load(std::memory_order_relaxed);
  const std::size_t n = std::min(bytes.size(), Room());
  if (n == 0) return 0;
  const std::size_t at = static_cast<std::size_t>(head) & mask_;
  // With 8 bytes, at = 6 and n = 5: two bytes go at the end and three at the start.
  const std::size_t first = std::min(n, bytes_.size() - at);
  std::memcpy(bytes_.data() + at, bytes.data(), first);
  std::memcpy(bytes_.data(), bytes.data() + first, n - first);
  // Publishing after both copies means a reader that sees the new total also sees the bytes.
  head_.store(head + n, std::memory_order_release);
  return n;
}

std::size_t ByteRing::Read(std::span<std::uint8_t> out) {
  const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
  const std::uint64_t head = head_.load(std::memory_order_acquire);
  const std::size_t n = std::min(out.size(), static_cast<std::size_t>(head - tail));
  if (n == 0) return 0;
  const std::size_t at = static_cast<std::size_t>(tail) & mask_;
  const std::size_t first = std::min(n, bytes_.size() - at);
  std::memcpy(out.data(), bytes_.data() + at, first);
  std::memcpy(out.data() + first, bytes_.data(), n - first);
  // The writer's Room counts these slots as free only after they have been copied out.
  tail_.store(tail + n, std::memory_order_release);
  return n;
}

}  // namespace corvane
