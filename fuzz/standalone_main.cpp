// Runs the fuzz target without libFuzzer: on every file named on the command line, then on
// pseudo-random inputs made by mutating valid records at the sizes the receivers care
// about (3, 207, 208, 209, 20232 and random sizes). Deterministic for a given seed.
//
//   fuzz_records [-n COUNT] [-seed SEED] [FILE...]
//
// Without -n it runs 10000 generated inputs, or none when files are given.
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "seed_records.h"
#include "standalone_driver.h"

namespace corvane::fuzz {
namespace {

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : random_(seed), seeds_(SeedRecords()) {}

  Input Next() {
    Input input = Pick(seeds_);
    input.resize(PickSize(), Below(2) ? 0 : static_cast<std::uint8_t>(Below(256)));
    const int edits = static_cast<int>(Below(6));
    for (int i = 0; i < edits && !input.empty(); ++i) Mutate(input);
    return input;
  }

 private:
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[Below(from.size())];
  }

  std::size_t PickSize() {
    static const std::vector<std::size_t> sizes = {3, 207, 208, 208, 208, 209, 20232, 20232};
    switch (Below(10)) {
      case 0:
        return Below(300);
      case 1:
        return Below(21000);
      default:
        return Pick(sizes);
    }
  }

  void Mutate(Input& input) {
    // Length fields of both layouts and the profile, text length bytes, flags.
    static const std::vector<std::size_t> fields = {0,  1,  8,  21,  22,  29,  42,  52,  56,
                                                    58, 74, 96, 100, 104, 105, 110, 136, 228};
    static const std::vector<std::int32_t> values = {-1,
                                                     0,
                                                     1,
                                                     3,
                                                     7,
                                                     8,
                                                     130,
                                                     131,
                                                     133,
                                                     136,
                                                     137,
                                                     145,
                                                     146,
                                                     148,
                                                     149,
                                                     20000,
                                                     20001,
                                                     std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()};
    const std::size_t at = Below(3) == 0 ? Below(input.size()) : Pick(fields) % input.size();
    switch (Below(4)) {
      case 0:
        input[at] ^= static_cast<std::uint8_t>(1u << Below(8));
        break;
      case 1:
        input[at] = static_cast<std::uint8_t>(Below(256));
        break;
      case 2:
        input[0] = static_cast<std::uint8_t>(Below(16));  // type byte
        break;
      default: {
        const auto word = static_cast<std::uint32_t>(Pick(values));
        for (std::size_t i = 0; i < 4 && at + i < input.size(); ++i) {
          input[at + i] = static_cast<std::uint8_t>(word >> 8 * i);
        }
      }
    }
  }

  std::mt19937_64 random_;
  std::vector<Input> seeds_;
};

}  // namespace
}  // namespace corvane::fuzz

int main(int argc, char** argv) {
  using namespace corvane::fuzz;
  return RunStandalone(argc, argv, MutatorSource<Mutator>);
}
