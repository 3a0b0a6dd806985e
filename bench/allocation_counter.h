#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

#include "heap_counter.h"

namespace corvane::bench {

// Heap allocations made by this process so far.
inline std::uint64_t AllocationCount() {
  return test_support::HeapAllocations();
}

// Counts the allocations made between construction and Report(), and reports them per
// iteration as the counter "allocs/iter".
class AllocationMeter {
 public:
  AllocationMeter() : start_(AllocationCount()) {}
  void Report(benchmark::State& state) const {
    state.counters["allocs/iter"] = benchmark::Counter(
        static_cast<double>(AllocationCount() - start_), benchmark::Counter::kAvgIterations);
  }

 private:
  std::uint64_t start_;
};

}  // namespace corvane::bench
