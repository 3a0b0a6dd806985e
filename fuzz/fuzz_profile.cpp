#include <cstddef>
#include <cstdint>

#include "record_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvane::fuzz::FuzzProfileReader({data, size});
  return 0;
}
