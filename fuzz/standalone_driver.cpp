/*
 * Runs a fuzz target's entry point as a plain program. It reads the options, feeds each named file
 * to the target, then feeds COUNT inputs drawn from a source made for the seed.
 */
#include "standalone_driver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

// Defined by whichever fuzz target is linked with this driver.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace corvane::fuzz {
namespace {

bool RunFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(file),
                                        std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(input.data(), input.size());
  return true;
}

}  // namespace

int RunStandalone(int argc, char** argv,
                  const std::function<InputSource(std::uint64_t seed)>& make_source,
                  const std::vector<ExtraOption>& extra) {
  long count = -1;
  std::uint64_t seed = 1;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last, with no value after it, is taken as a file name.
    if (arg == "-n" && i + 1 < argc) {
      // Text that is not a number reads as 0, so no inputs are generated.
      count = std::strtol(argv[++i], nullptr, 10);
      continue;
    }
    if (arg == "-seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
      continue;
    }
    for (const ExtraOption& option : extra) {
      // An extra option ends the run at once, so files and generated inputs are skipped, even
      // those named before it.
      if (arg == option.name && i + 1 < argc) return option.handle(argv[++i]);
    }
    files.push_back(argv[i]);
  }
  bool ok = true;
  // RunFile comes first, so every file still runs after one has failed.
  for (const char* path : files) ok = RunFile(path) && ok;
  if (count < 0) count = files.empty() ? 10000 : 0;

  const InputSource next = make_source(seed);
  for (long i = 0; i < count; ++i) {
    const auto input = next();
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("ran %zu files and %ld generated inputs (seed %llu)\n", files.size(), count,
              static_cast<unsigned long long>(seed));
  return ok ? 0 : 1;
}

}  // namespace corvane::fuzz
