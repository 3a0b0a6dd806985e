#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane {

// Cipher text too short to hold its final count block ("Invalid file format").
class ECipherException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// DES in ECB mode with a final count block, keyed from a pass phrase. Texts travel as
// Base64. Two instances exist per client: the channel cipher and the settings cipher.
class TLbDES {
 public:
  using Key = std::array<std::uint8_t, 8>;

  // Key := the first 8 bytes of the phrase digest of `phrase` (its 8-bit characters).
  void SetKeyFromPhrase(std::string_view phrase);
  // Uses the 8 bytes as the DES key exactly as given (parity bits ignored, weak keys allowed).
  void SetKey(const Key& key) { key_ = key; }
  const Key& GetKey() const { return key_; }

  // Cipher text size for n plain bytes: (n div 8 + 1) * 8.
  static constexpr std::size_t CipherLength(std::size_t n) { return (n / 8 + 1) * 8; }

  // Writes CipherLength(in.size()) bytes to out (which must have room) and returns that count.
  // Throws std::length_error, writing nothing, when out is too small. Never allocates;
  // out may start at in's first byte (in-place).
  std::size_t EncipherBuffer(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;
  // Writes the plain bytes to out (room for in.size() bytes suffices) and returns their count.
  // Throws ECipherException("Invalid file format") for fewer than 8 input bytes, and
  // std::length_error, writing nothing, when out cannot hold the plain bytes. Bytes after
  // the last whole block are ignored. A final count byte above 7 (wrong key or damaged
  // data) takes 7 bytes of the final block, never its count byte. Never allocates; out may
  // start at in's first byte (in-place).
  std::size_t DecipherBuffer(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;

  // Base64 of the cipher text of `text`.
  std::string EncipherText(std::string_view text) const;
  // Plain text of a Base64 cipher text. Throws std::runtime_error("Invalid Base64 Character")
  // for a character outside '+'..'z' or a length that is not a multiple of four,
  // ECipherException for fewer than 8 decoded bytes.
  std::string DecipherText(std::string_view text) const;

 private:
  Key key_{};
};

}  // namespace corvane
