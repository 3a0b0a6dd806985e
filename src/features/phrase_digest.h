#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace corvane {

// The digest that turns a pass phrase into key bytes. Input bytes are folded into a 256-byte
// pool (starting as the fractional bits of pi) and into a 16-byte chaining value that is mixed
// after every 8 bytes; DigestFinish pads, keys a Feistel128 from the chain and enciphers the
// pool with it.
class PhraseDigest {
 public:
  static constexpr std::size_t kPoolSize = 256;
  static constexpr int kFinishRounds = 8;

  PhraseDigest() { DigestInit(); }

  // Resets every field to its start value.
  void DigestInit();
  void DigestAdd(std::span<const std::uint8_t> bytes);
  // Finishes the digest and writes its first min(out.size(), 256) bytes to out; returns that
  // count. The pool is consumed: call DigestInit before digesting anything else.
  std::size_t DigestFinish(std::span<std::uint8_t> out);

 private:
  void AddByte(std::uint8_t x);
  void MixChain();

  std::int32_t pool_index_ = 0;
  std::array<std::uint8_t, kPoolSize> pool_{};
  std::int32_t chain_index_ = 0;
  std::array<std::uint8_t, 16> chain_{};
};

}  // namespace corvane
