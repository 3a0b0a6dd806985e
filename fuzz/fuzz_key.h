#pragma once

#include <string_view>

namespace corvane::fuzz {

// The channel key of the fuzzed receiver. The standalone driver enciphers its seed records
// with the same phrase, so that mutated voice payloads reach the marker and length checks.
inline constexpr std::string_view kPassPhrase = "fuzz channel";

}  // namespace corvane::fuzz
