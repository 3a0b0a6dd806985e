// Writes the seed corpus of each named fuzz target into DIR/<target>/, one file per input,
// so that libFuzzer starts from valid records of every kind and size instead of finding
// them by chance.
//
//   fuzz_seeds DIR TARGET...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "seed_records.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR TARGET...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  for (int i = 2; i < argc; ++i) {
    const auto seeds = corvane::fuzz::SeedCorpus(argv[i]);
    if (seeds.empty()) {
      std::fprintf(stderr, "no seeds for %s: not a fuzz target\n", argv[i]);
      return 2;
    }
    const std::filesystem::path target = dir / argv[i];
    std::filesystem::create_directories(target);
    for (std::size_t n = 0; n < seeds.size(); ++n) {
      std::ofstream file(target / ("seed-" + std::to_string(n)), std::ios::binary);
      file.write(reinterpret_cast<const char*>(seeds[n].data()),
                 static_cast<std::streamsize>(seeds[n].size()));
      if (!file) {
        std::fprintf(stderr, "cannot write into %s\n", target.c_str());
        return 1;
      }
    }
    std::printf("%s: %zu seeds\n", argv[i], seeds.size());
  }
  return 0;
}
