/*
 * Counts heap allocations by defining glibc's allocation functions so that each adds to a relaxed
 * atomic counter and forwards to glibc's internal __libc_ entry points. The definitions are
 * compiled only when no address sanitizer is detected, and HeapCounted reports which build this
 * is. AllocationKindsMissed makes one allocation of each kind and names those that left the
 * counter unchanged, so a test can prove the counter works before it trusts a zero count.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer is detected through GCC's __SANITIZE_ADDRESS__ or Clang's __has_feature; either
// turns counting off.
#define CORVANE_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_COUNT_MALLOC 0
#endif
#endif
#ifndef CORVANE_COUNT_MALLOC
#define CORVANE_COUNT_MALLOC 1
#endif

namespace {
// Relaxed ordering: only the total is read, and it orders no other memory.
std::atomic<std::size_t> allocations{0};

// Kept where the optimizer cannot see through it, so no allocation below is elided.
void* volatile sink = nullptr;
}  // namespace

bool corvane::test_support::HeapCounted() {
  return CORVANE_COUNT_MALLOC != 0;
}
std::size_t corvane::test_support::HeapAllocations() {
  return allocations.load(std::memory_order_relaxed);
}

std::string corvane::test_support::AllocationKindsMissed() {
  // Each kind allocates through a pointer read from a volatile, then frees what it got.
  using Kind = std::pair<const char*, std::function<void()>>;
  // Calls through volatile function pointers keep the compiler from recognising the allocation and
  // removing the allocate-and-free pair.
  static void* (*volatile const call_malloc)(std::size_t) = std::malloc;
  static void* (*volatile const call_aligned_alloc)(std::size_t, std::size_t) = aligned_alloc;
  static int (*volatile const call_posix_memalign)(void**, std::size_t, std::size_t) =
      posix_memalign;
  static void* (*volatile const call_memalign)(std::size_t, std::size_t) = memalign;
  const std::vector<Kind> kinds = {
      {"malloc", [] { sink = call_malloc(24), std::free(sink); }},
      {"calloc", [] { sink = std::calloc(3, 8), std::free(sink); }},
      {"realloc", [] { sink = std::realloc(nullptr, 24), std::free(sink); }},
      {"aligned_alloc", [] { sink = call_aligned_alloc(64, 64), std::free(sink); }},
      {"posix_memalign",
       [] {
         void* p = nullptr;
         // sink is set only on success; on failure p stays null and freeing it does nothing.
         if (call_posix_memalign(&p, 64, 24) == 0) sink = p;
         std::free(p);
       }},
      {"memalign", [] { sink = call_memalign(64, 24), std::free(sink); }},
      {"new",
       [] {
         auto* p = new std::int64_t(1);
         sink = p;
         delete p;
       }},
      {"aligned new",
       [] {
         // An alignment of 64 is above the default new alignment, so this goes through the aligned
         // form of operator new.
         struct alignas(64) Wide {
           char bytes[64];
         };
         auto* p = new Wide{};
         sink = p;
         delete p;
       }},
  };
  std::string missed;
  for (const auto& [name, allocate] : kinds) {
    const std::size_t before = HeapAllocations();
    allocate();
    // A kind counts as missed when the counter did not move across its call; names are joined with
    // ", ".
    if (HeapAllocations() == before) missed += (missed.empty() ? "" : ", ") + std::string(name);
  }
  return missed;
}

#if CORVANE_COUNT_MALLOC
// glibc's own entry points: the counting stand-ins pass every call on to them.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);

void* malloc(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
// The product is checked for overflow first, failing with ENOMEM, and the call then goes through
// the counting realloc, so it is counted once.
void* reallocarray(void* p, std::size_t n, std::size_t size) {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(n, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(p, bytes);
}
void* memalign(std::size_t alignment, std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  // Counted once, inside memalign.
  return memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  // The alignment must be a power of two and a multiple of the size of a pointer.
  if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
    return EINVAL;
  }
  // Success must leave errno as it was, so it is saved before memalign and restored after; the
  // result is returned, not set in errno.
  const int saved = errno;
  void* p = memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  errno = saved;
  *out = p;
  return 0;
}
void* valloc(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_valloc(size);
}
void* pvalloc(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_pvalloc(size);
}
}
#endif
