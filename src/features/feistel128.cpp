/*
 * Implements two add-xor-shift mixers on 32-bit words and a Feistel cipher built on them. The
 * constructor runs Mix8 over the four key words and one salt at a time, giving 8 subkeys per salt
 * and 32 in all. EncipherBlock spends one subkey pair per round: it mixes the right half with the
 * pair and XORs the result into the left half, and then the halves trade places.
 */
#include "features/feistel128.h"

#include <algorithm>
#include <utility>

#include "features/le_words.h"

namespace corvane {

// The mixing functions keep one table row per line.
// clang-format off
void Mix4(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d) {
  a += d; d += a; a ^= a >> 7;
  b += a; a += b; b ^= b << 13;
  c += b; b += c; c ^= c >> 17;
  d += c; c += d; d ^= d << 9;
  a += d; d += a; a ^= a >> 3;
  b += a; a += b; b ^= b << 7;
  c += b; b += c; c ^= d >> 15;
  d += c; c += d; d ^= d << 11;
}

void Mix8(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
          std::uint32_t& e, std::uint32_t& f, std::uint32_t& g, std::uint32_t& h) {
  a ^= b << 11; d += a; b += c;
  b ^= c >> 2;  e += b; c += d;
  c ^= d << 8;  f += c; d += e;
  d ^= e >> 16; g += d; e += f;
  e ^= f << 10; h += e; f += g;
  f ^= g >> 4;  a += f; g += h;
  g ^= h << 8;  b += g; h += a;
  h ^= a >> 9;  c += h; a += b;
}
// clang-format on

Feistel128::Feistel128(std::span<const std::uint8_t, 16> key) {
  const std::uint32_t k0 = LoadLe32(key.data());
  const std::uint32_t k1 = LoadLe32(key.data() + 4);
  const std::uint32_t k2 = LoadLe32(key.data() + 8);
  const std::uint32_t k3 = LoadLe32(key.data() + 12);
  auto out = subkeys_.begin();
  // Salt 0x55555555 yields subkeys 0 to 7, 0xAAAAAAAA yields 8 to 15, and so on in order.
  for (const std::uint32_t salt : ScheduleSalts) {
    std::uint32_t a = k0, b = salt, c = k1, d = salt, e = k2, f = salt, g = k3, h = salt;
    for (int pass = 0; pass < 8; ++pass) Mix8(a, b, c, d, e, f, g, h);
    for (const std::uint32_t w : {a, b, c, d, e, f, g, h}) *out++ = w;
  }
}

void Feistel128::EncipherBlock(std::span<std::uint8_t, 16> block, int rounds) const {
  // Round r reads subkeys 2r and 2r+1, so 16 rounds use all 32 and a request for 20 runs as 16.
  rounds = std::clamp(rounds, 0, kMaxRounds);
  std::uint32_t r0 = LoadLe32(block.data());
  std::uint32_t r1 = LoadLe32(block.data() + 4);
  std::uint32_t l0 = LoadLe32(block.data() + 8);
  std::uint32_t l1 = LoadLe32(block.data() + 12);
  for (int r = 0; r < rounds; ++r) {
    std::uint32_t a = r0, b = subkeys_[2 * r], c = r1, d = subkeys_[2 * r + 1];
    Mix4(a, b, c, d);
    // The second Mix4 pass sees a and c, and b and d, exchanged.
    std::swap(a, c);
    std::swap(b, d);
    Mix4(a, b, c, d);
    // The new right half is the old left half mixed with the round output; the old right half
    // becomes the left.
    const std::uint32_t t0 = l0 ^ a ^ b;
    const std::uint32_t t1 = l1 ^ c ^ d;
    l0 = r0;
    l1 = r1;
    r0 = t0;
    r1 = t1;
  }
  // Bytes 0 to 7 were read as the right half but the left half is written there, so with 0 rounds
  // the two 8-byte halves simply trade places.
  StoreLe32(block.data(), l0);
  StoreLe32(block.data() + 4, l1);
  StoreLe32(block.data() + 8, r0);
  StoreLe32(block.data() + 12, r1);
}

}  // namespace corvane
