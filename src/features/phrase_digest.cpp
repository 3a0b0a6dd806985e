#include "features/phrase_digest.h"

#include <algorithm>

#include "features/feistel128.h"
#include "features/le_words.h"
#include "features/pi_fraction.h"

namespace corvane {

namespace {

constexpr std::array<std::uint8_t, 8> kPadding = {1, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

void PhraseDigest::DigestInit() {
  pool_index_ = 0;
  pool_ = kPiFraction;
  chain_index_ = 0;
  chain_.fill(0x55);
}

void PhraseDigest::DigestAdd(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t x : bytes) AddByte(x);
}

void PhraseDigest::AddByte(std::uint8_t x) {
  pool_[pool_index_] ^= x;
  if (++pool_index_ == static_cast<std::int32_t>(kPoolSize)) pool_index_ = 0;
  chain_[chain_index_] ^= x;
  if (++chain_index_ == 8) {
    MixChain();
    chain_index_ = 0;
  }
}

// The words enter Mix4 in reverse order (W3, W2, W1, W0) and come back in forward order.
void PhraseDigest::MixChain() {
  std::uint8_t* w = chain_.data();
  std::uint32_t a = LoadLe32(w + 12), b = LoadLe32(w + 8), c = LoadLe32(w + 4), d = LoadLe32(w);
  for (int pass = 0; pass < 4; ++pass) Mix4(a, b, c, d);
  StoreLe32(w, a);
  StoreLe32(w + 4, b);
  StoreLe32(w + 8, c);
  StoreLe32(w + 12, d);
}

std::size_t PhraseDigest::DigestFinish(std::span<std::uint8_t> out) {
  // 1 to 8 padding bytes, so the chain is always mixed once more at the end.
  DigestAdd(std::span(kPadding).first(8 - chain_index_));
  const Feistel128 cipher(chain_);
  for (std::size_t offset = 0; offset < kPoolSize; offset += 16) {
    cipher.EncipherBlock(std::span(pool_).subspan(offset).first<16>(), kFinishRounds);
  }
  const std::size_t count = std::min(out.size(), kPoolSize);
  std::copy_n(pool_.begin(), count, out.begin());
  return count;
}

}  // namespace corvane
