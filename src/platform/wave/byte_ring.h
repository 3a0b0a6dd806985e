#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace corvane {

// A ring of bytes between one writing thread and one reading thread, without a lock: the
// writer publishes what it wrote by a release store of its total, the reader what it took by
// a release store of its own, and each reads the other's total with an acquire load. Neither
// side ever waits for the other; a full ring takes fewer bytes, an empty one gives fewer.
//
// Positions are totals since the last Reset, so they never wrap: a reader can say "the
// bytes up to position P have been taken" and the writer can compare that with the totals
// it wrote.
class ByteRing {
 public:
  // Empties the ring and makes room for at least `capacity` bytes (rounded up to a power of
  // two). Neither side may be using the ring meanwhile. Allocates only when it has to grow.
  void Reset(std::size_t capacity);

  // Writer side. Copies as much of `bytes` as fits; returns how much that was.
  std::size_t Write(std::span<const std::uint8_t> bytes);
  // Bytes the writer may write now.
  std::size_t Room() const;
  // Total bytes written since the last Reset.
  std::uint64_t Written() const { return head_.load(std::memory_order_relaxed); }

  // Reader side. Copies up to `out.size()` bytes into `out`; returns how many.
  std::size_t Read(std::span<std::uint8_t> out);
  // Total bytes read since the last Reset.
  std::uint64_t Taken() const { return tail_.load(std::memory_order_relaxed); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t mask_ = 0;
  // Each total on a cache line of its own: the two threads write one each.
  alignas(64) std::atomic<std::uint64_t> head_{0};
  alignas(64) std::atomic<std::uint64_t> tail_{0};
};

}  // namespace corvane
