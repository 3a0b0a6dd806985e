#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace corvane {

// One pass of the four-word mixing function. Row 7 deliberately shifts d, not c
// (c ^= d >> 15): peers derive keys with exactly this function.
void Mix4(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d);

// One pass of the eight-word mixing function used by the key schedule.
void Mix8(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d, std::uint32_t& e,
          std::uint32_t& f, std::uint32_t& g, std::uint32_t& h);

// A 128-bit-block Feistel cipher built from Mix4 and Mix8; it finishes the phrase digest.
// Words are read from and written to bytes little-endian.
class Feistel128 {
 public:
  static constexpr std::array<std::uint32_t, 4> ScheduleSalts = {0x55555555u, 0xAAAAAAAAu,
                                                                 0x33333333u, 0xCCCCCCCCu};
  static constexpr int kMaxRounds = 16;

  // Builds the 32-word subkey list from a 16-byte key.
  explicit Feistel128(std::span<const std::uint8_t, 16> key);

  // Enciphers one 16-byte block in place with `rounds` rounds (1 to kMaxRounds; values
  // outside are clamped, since only 16 subkey pairs exist).
  void EncipherBlock(std::span<std::uint8_t, 16> block, int rounds) const;

  const std::array<std::uint32_t, 32>& Subkeys() const { return subkeys_; }

 private:
  std::array<std::uint32_t, 32> subkeys_{};
};

}  // namespace corvane
