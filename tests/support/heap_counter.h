#pragma once

#include <cstddef>
#include <string>

namespace corvane::test_support {

// Heap allocations made by this process so far: every malloc, calloc, realloc,
// reallocarray, aligned_alloc, posix_memalign, memalign, valloc and pvalloc, so those inside
// the codec libraries and the aligned forms of new count too. Linking heap_counter.cpp into
// a program installs the count; sanitizer builds bring their own allocator, and there
// nothing is counted.
bool HeapCounted();
std::size_t HeapAllocations();

// Makes one allocation of each kind the counter should see and returns the kinds it missed,
// comma-separated; empty when it saw them all. A test that proves a path allocates nothing
// first proves with this that its counter would have noticed.
std::string AllocationKindsMissed();

}  // namespace corvane::test_support

// In a test body or SetUp: skips the test where allocations are not counted, and fails it
// where the counter misses a kind of allocation.
#define CORVANE_REQUIRE_HEAP_COUNT()                                           \
  do {                                                                         \
    if (!::corvane::test_support::HeapCounted()) {                             \
      GTEST_SKIP() << "allocations are not counted under the sanitizers";      \
    }                                                                          \
    ASSERT_EQ(::corvane::test_support::AllocationKindsMissed(), std::string()) \
        << "the heap counter misses these allocations";                        \
  } while (false)
