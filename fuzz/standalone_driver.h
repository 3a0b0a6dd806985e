#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::fuzz {

// The next generated input of a standalone run, from a source made for the run's seed.
using InputSource = std::function<std::vector<std::uint8_t>()>;

// An option of one target's driver alone, with one value: when it is given, `handle` does
// all the run does and its result is the program's exit status.
struct ExtraOption {
  std::string name;
  std::function<int(const char* value)> handle;
};

// Runs the fuzz target without libFuzzer, from the command line
//
//   [-n COUNT] [-seed SEED] [FILE...]
//
// on every FILE, then on COUNT inputs of the source `make_source(SEED)` (SEED 1 unless
// given). Without -n it runs 10000 generated inputs, or none when files are given. Prints
// what it ran; returns 0, or 1 when a file could not be read.
int RunStandalone(int argc, char** argv,
                  const std::function<InputSource(std::uint64_t seed)>& make_source,
                  const std::vector<ExtraOption>& extra = {});

// The source of a run whose inputs come from a `Mutator` made for the seed (any class with
// a constructor taking the seed and a Next() giving the next input).
template <class Mutator>
InputSource MutatorSource(std::uint64_t seed) {
  return [mutator = std::make_shared<Mutator>(seed)] { return mutator->Next(); };
}

}  // namespace corvane::fuzz
