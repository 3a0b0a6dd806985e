#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Hand-made wire bytes for the tests, written independently of the encoders.
namespace corvane::wire_test {

inline void PutInt32(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t value) {
  const auto word = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(word >> 8 * i);
}

// A length byte followed by the characters.
inline void PutText(std::span<std::uint8_t> bytes, std::size_t offset, std::string_view text) {
  bytes[offset] = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
  }
}

inline std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> from, std::size_t offset,
                                       std::size_t count) {
  const auto part = from.subspan(offset, count);
  return {part.begin(), part.end()};
}

}  // namespace corvane::wire_test
