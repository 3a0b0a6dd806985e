/*
 * Hands out raw byte blocks from malloc, each with its requested size stored in a header word just
 * before it, and recycles returned blocks through a free list instead of freeing them. Get
 * searches the free list first and allocates only when no block there fits. Every new allocation
 * is also recorded, so Free can release all of them at once, whether or not they were returned.
 * Retire moves the recorded allocations to a separate list, so their memory lasts until
 * ReleaseRetired, which Free also calls.
 */
#include "audio/block_pool.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "audio/audio_errors.h"

namespace corvane {
namespace {

// The size sits in front of the block, padded so that the block keeps malloc's alignment.
constexpr std::size_t kPrefix = alignof(std::max_align_t);

std::uint8_t* BaseOf(void* block) {
  return static_cast<std::uint8_t*>(block) - kPrefix;
}

}  // namespace

std::size_t BlockPool::SizeOf(const void* block) {
  std::size_t size;
  std::memcpy(&size, static_cast<const std::uint8_t*>(block) - kPrefix, sizeof size);
  return size;
}

std::uint8_t* BlockPool::Get(std::size_t size) {
  auto best = free_.end();
  std::size_t best_excess = 0;
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    const std::size_t have = SizeOf(*it);
    if (have == size) {
      best = it;
      break;
    }
    if (have < size) continue;
    const std::size_t excess = have - size;
    // For size 100, a free block of 150 (excess 50) qualifies but one of 200 (excess 100) does
    // not; the strict comparison keeps the first of equal excesses.
    if (excess < size && (best == free_.end() || excess < best_excess)) {
      best = it;
      best_excess = excess;
    }
  }
  if (best != free_.end()) {
    std::uint8_t* block = *best;
    free_.erase(best);
    return block;
  }

  // Rejects a size so large that kPrefix + size would wrap, so it raises the out-of-memory error
  // instead of returning a block that is too small.
  void* base = size <= std::numeric_limits<std::size_t>::max() - kPrefix
                   ? std::malloc(kPrefix + size)
                   : nullptr;
  if (base == nullptr) throw EACMAudioOutError("Cannot allocate global memory.");
  auto* block = static_cast<std::uint8_t*>(base) + kPrefix;
  std::memcpy(base, &size, sizeof size);
  try {
    allocations_.push_back(block);
  } catch (...) {
    std::free(base);
    throw EACMAudioOutError("Cannot allocate global memory.");
  }
  return block;
}

void BlockPool::Return(void* block) {
  if (block != nullptr) free_.push_back(static_cast<std::uint8_t*>(block));
}

void BlockPool::Free() {
  free_.clear();
  for (std::uint8_t* block : allocations_) std::free(BaseOf(block));
  allocations_.clear();
  ReleaseRetired();
}

void BlockPool::Retire() {
  free_.clear();
  retired_.insert(retired_.end(), allocations_.begin(), allocations_.end());
  allocations_.clear();
}

void BlockPool::ReleaseRetired() {
  for (std::uint8_t* block : retired_) std::free(BaseOf(block));
  retired_.clear();
}

}  // namespace corvane
