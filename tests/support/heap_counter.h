#pragma once

#include <cstddef>

namespace corvane::test_support {

// Heap allocations made by this process so far: every malloc, calloc and realloc, so those
// inside the codec libraries count too. Linking heap_counter.cpp into a program installs
// the count; sanitizer builds bring their own allocator, and there nothing is counted.
bool HeapCounted();
std::size_t HeapAllocations();

}  // namespace corvane::test_support

// In a test body: skips the test where allocations are not counted.
#define CORVANE_REQUIRE_HEAP_COUNT()                                      \
  do {                                                                    \
    if (!::corvane::test_support::HeapCounted()) {                        \
      GTEST_SKIP() << "allocations are not counted under the sanitizers"; \
    }                                                                     \
  } while (false)
