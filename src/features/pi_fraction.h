#pragma once

#include <array>
#include <cstdint>

namespace corvane {

// Start value of the phrase digest's pool: the first 256 bytes of the fractional part of pi.
extern const std::array<std::uint8_t, 256> kPiFraction;

}  // namespace corvane
