/*
 * Encodes with nettle's raw encoder and decodes with a hand-written loop that takes four
 * characters at a time, maps each to its 6-bit alphabet value (127 outside the alphabet), and
 * emits one to three bytes depending on where '=' appears.
 */
#include "features/base64.h"

#include <nettle/base64.h>

#include <stdexcept>

namespace corvane {

namespace {

constexpr std::uint8_t kNotInAlphabet = 127;

constexpr std::uint8_t AlphabetValue(char ch) {
  if (ch >= 'A' && ch <= 'Z') return static_cast<std::uint8_t>(ch - 'A');
  if (ch >= 'a' && ch <= 'z') return static_cast<std::uint8_t>(ch - 'a' + 26);
  if (ch >= '0' && ch <= '9') return static_cast<std::uint8_t>(ch - '0' + 52);
  if (ch == '+') return 62;
  if (ch == '/') return 63;
  return kNotInAlphabet;
}

[[noreturn]] void ThrowInvalidCharacter() {
  throw std::runtime_error("Invalid Base64 Character");
}

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  // nettle's raw length rounds up to whole groups of four, so 1 byte gives 4 characters including
  // padding.
  std::string text(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(text.data(), bytes.size(), bytes.data());
  return text;
}

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) ThrowInvalidCharacter();
  std::vector<std::uint8_t> bytes;
  // Three bytes per group is the most a group yields, so the vector never grows past this.
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint8_t u[4];
    for (int j = 0; j < 4; ++j) {
      const char ch = text[i + j];
      if (ch < '+' || ch > 'z') ThrowInvalidCharacter();
      u[j] = AlphabetValue(ch);
    }
    // For "QQ==", 'Q' is 16, so the first byte is 16 << 2 | 16 >> 4 = 65, and the '=' at position
    // 2 ends the group there.
    bytes.push_back(static_cast<std::uint8_t>(u[0] << 2 | u[1] >> 4));
    if (text[i + 2] != '=') {
      bytes.push_back(static_cast<std::uint8_t>(u[1] << 4 | u[2] >> 2));
      if (text[i + 3] != '=') bytes.push_back(static_cast<std::uint8_t>(u[2] << 6 | u[3]));
    }
  }
  return bytes;
}

}  // namespace corvane
