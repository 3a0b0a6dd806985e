#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string Base64Encode(std::span<const std::uint8_t> bytes);

// The tolerant decoder peers rely on: groups of four characters, each between '+' and 'z';
// in-range characters outside the alphabet (such as '=') count as 127; a group with '='
// yields fewer bytes but decoding goes on with the next group. Throws
// std::runtime_error("Invalid Base64 Character") for a character outside '+'..'z' and for an
// incomplete last group (a length that is not a multiple of four), which the encoder never
// produces.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

}  // namespace corvane
