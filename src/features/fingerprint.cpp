#include "features/fingerprint.h"

#include <nettle/des.h>
#include <nettle/sha2.h>

#include <array>
#include <cstdint>

namespace corvane {

namespace {

// Separates these digests from any other use of SHA-256 over the same key bytes.
constexpr std::string_view kContext = "corvane channel key fingerprint v1";
constexpr std::size_t kDigits = 8;

}  // namespace

std::string KeyFingerprint(const TLbDES::Key& key) {
  // The cipher ignores the parity bits: fix them so that equivalent keys match.
  std::array<std::uint8_t, DES_KEY_SIZE> fixed{};
  des_fix_parity(fixed.size(), fixed.data(), key.data());
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, kContext.size(), reinterpret_cast<const std::uint8_t*>(kContext.data()));
  sha256_update(&ctx, fixed.size(), fixed.data());
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&ctx, digest.size(), digest.data());
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < kDigits / 2; ++i) {
    if (i == kDigits / 4) text += ' ';
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0x0F];
  }
  return text;
}

std::string PhraseFingerprint(std::string_view phrase) {
  if (phrase.empty()) return {};
  TLbDES cipher;
  cipher.SetKeyFromPhrase(phrase);
  return KeyFingerprint(cipher.GetKey());
}

}  // namespace corvane
