#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {

// The memory of one audio device: blocks are handed out, returned and handed out again,
// and only given back to the system all at once (Free), at every Open, after every Close
// and at destruction. Every block knows its usable size, kept just in front of it.
class BlockPool {
 public:
  BlockPool() = default;
  ~BlockPool() { Free(); }
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // A block of at least `size` bytes: a free block of exactly that size, else the free block
  // with the least excess among those whose excess is below `size` (the earlier one on a
  // tie), so a block of twice the size or more is never used; else a new allocation. Throws
  // EACMAudioOutError "Cannot allocate global memory." when memory runs out. Blocks are
  // aligned for any object type.
  std::uint8_t* Get(std::size_t size);
  // Puts a block back on the free list; nullptr is ignored.
  void Return(void* block);
  // Empties the free list and gives back every block ever allocated.
  void Free();
  // Like Free for the pool's users, but the blocks stay readable until ReleaseRetired: for a
  // device closed while one of its blocks is still being delivered.
  void Retire();
  void ReleaseRetired();

  static std::size_t SizeOf(const void* block);
  std::size_t AllocationCount() const { return allocations_.size(); }
  std::size_t FreeCount() const { return free_.size(); }

 private:
  std::vector<std::uint8_t*> free_;
  std::vector<std::uint8_t*> allocations_;
  std::vector<std::uint8_t*> retired_;
};

}  // namespace corvane
