#include "features/lb_des.h"

#include <nettle/des.h>

#include <algorithm>
#include <vector>

#include "features/base64.h"
#include "features/phrase_digest.h"

namespace corvane {

namespace {

constexpr std::size_t kBlock = DES_BLOCK_SIZE;
constexpr std::size_t kMaxFinalCount = kBlock - 1;

// Builds a DES schedule from the key exactly as given. Parity bits never affect DES, so the
// key is given odd parity on a copy (the library expects it), and the weak-key verdict of
// des_set_key is ignored: the schedule is built for weak keys too and peers use them as is.
des_ctx MakeSchedule(const TLbDES::Key& key) {
  std::uint8_t fixed[DES_KEY_SIZE];
  des_fix_parity(DES_KEY_SIZE, fixed, key.data());
  des_ctx ctx;
  static_cast<void>(des_set_key(&ctx, fixed));
  return ctx;
}

}  // namespace

void TLbDES::SetKeyFromPhrase(std::string_view phrase) {
  PhraseDigest digest;
  digest.DigestAdd(std::span(reinterpret_cast<const std::uint8_t*>(phrase.data()), phrase.size()));
  Key key;
  digest.DigestFinish(key);
  key_ = key;
}

std::size_t TLbDES::EncipherBuffer(std::span<const std::uint8_t> in,
                                   std::span<std::uint8_t> out) const {
  const std::size_t length = CipherLength(in.size());
  if (out.size() < length) throw std::length_error("cipher output buffer too small");
  const std::size_t whole = in.size() / kBlock * kBlock;
  const std::size_t rest = in.size() - whole;

  // The final block is assembled first, so enciphering in place cannot overwrite its input.
  std::uint8_t final_block[kBlock] = {};
  std::copy_n(in.begin() + whole, rest, final_block);
  final_block[kBlock - 1] = static_cast<std::uint8_t>(rest);

  const des_ctx ctx = MakeSchedule(key_);
  des_encrypt(&ctx, whole, out.data(), in.data());
  des_encrypt(&ctx, kBlock, out.data() + whole, final_block);
  return length;
}

std::size_t TLbDES::DecipherBuffer(std::span<const std::uint8_t> in,
                                   std::span<std::uint8_t> out) const {
  if (in.size() < kBlock) throw ECipherException("Invalid file format");
  const std::size_t whole = (in.size() / kBlock - 1) * kBlock;

  const des_ctx ctx = MakeSchedule(key_);
  std::uint8_t final_block[kBlock];
  des_decrypt(&ctx, kBlock, final_block, in.data() + whole);
  const std::size_t count = std::min<std::size_t>(final_block[kBlock - 1], kMaxFinalCount);
  const std::size_t length = whole + count;
  if (out.size() < length) throw std::length_error("plain output buffer too small");

  des_decrypt(&ctx, whole, out.data(), in.data());
  std::copy_n(final_block, count, out.begin() + whole);
  return length;
}

std::string TLbDES::EncipherText(std::string_view text) const {
  std::vector<std::uint8_t> cipher(CipherLength(text.size()));
  EncipherBuffer(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                 cipher);
  return Base64Encode(cipher);
}

std::string TLbDES::DecipherText(std::string_view text) const {
  std::vector<std::uint8_t> bytes = Base64Decode(text);
  const std::size_t length = DecipherBuffer(bytes, bytes);
  return std::string(bytes.begin(), bytes.begin() + length);
}

}  // namespace corvane
