#include "heap_counter.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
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
std::atomic<std::size_t> allocations{0};
}

bool corvane::test_support::HeapCounted() {
  return CORVANE_COUNT_MALLOC != 0;
}
std::size_t corvane::test_support::HeapAllocations() {
  return allocations.load(std::memory_order_relaxed);
}

#if CORVANE_COUNT_MALLOC
// glibc's own entry points: the counting stand-ins pass every call on to them.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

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
}
#endif
