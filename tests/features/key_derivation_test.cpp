#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/feistel128.h"
#include "features/lb_des.h"
#include "features/phrase_digest.h"
#include "features/pi_fraction.h"

namespace corvane {
namespace {

std::string Hex(std::span<const std::uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(KeyDerivation, PoolStartsWithTheFractionalBitsOfPi) {
  EXPECT_EQ(Hex(std::span(kPiFraction).first(12)), "243f6a8885a308d313198a2e");
  EXPECT_EQ(Hex(std::span(kPiFraction).last(8)), "a15486af7c72e993");
}

// Reference values from an independent model of the mixing functions; Mix4's row 7 shifts d.
TEST(KeyDerivation, MixFunctionsAndFeistelBlockMatchReference) {
  std::uint32_t a = 1, b = 2, c = 3, d = 4;
  Mix4(a, b, c, d);
  EXPECT_EQ((std::vector<std::uint32_t>{a, b, c, d}),
            (std::vector<std::uint32_t>{0x03F37DC9, 0xF96D90F7, 0xFCF0EB44, 0xC9E4E3BB}));

  std::uint32_t w[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Mix8(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
  EXPECT_EQ(std::vector<std::uint32_t>(w, w + 8),
            (std::vector<std::uint32_t>{0x04795161, 0x04691D3B, 0x40647E64, 0x0000100F, 0x40442D18,
                                        0x00102425, 0x04691D36, 0x4054695C}));

  std::array<std::uint8_t, 16> key{}, block{};
  for (int i = 0; i < 16; ++i) {
    key[i] = static_cast<std::uint8_t>(i);
    block[i] = static_cast<std::uint8_t>(16 + i);
  }
  const Feistel128 cipher(key);
  EXPECT_EQ(cipher.Subkeys()[0], 0x27646E17u);
  EXPECT_EQ(cipher.Subkeys()[1], 0xBA3365D3u);
  cipher.EncipherBlock(block, 8);
  EXPECT_EQ(Hex(block), "b3e2749ffac77670c31b02fae4fa57dc");
}

// Golden keys pin the derivation: two clients must derive the same key from the same phrase.
// "" is the digest of the padding alone; "12345678" mixes the chain after its eighth byte and
// again after 8 padding bytes; the 306-byte phrase wraps the pool index.
TEST(KeyDerivation, GoldenKeysFromPhrases) {
  std::string long_phrase;
  for (int i = 0; i < 256; ++i) long_phrase += static_cast<char>(i);
  for (int i = 0; i < 5; ++i) long_phrase += "abcdefghij";
  ASSERT_EQ(long_phrase.size(), 306u);

  const struct {
    std::string phrase;
    const char* key;
  } cases[] = {
      {"", "0bd132aa831c56ac"},          {"Corvane", "74332e20fb05c01e"},
      {"12345678", "b71bccfc7a8c64aa"},  {"pass phrase with a few words", "a443bc98faecc88b"},
      {long_phrase, "21083a0124c966f4"},
  };
  for (const auto& c : cases) {
    TLbDES des;
    des.SetKeyFromPhrase(c.phrase);
    EXPECT_EQ(Hex(des.GetKey()), c.key) << "phrase of " << c.phrase.size() << " bytes";
  }
}

TEST(KeyDerivation, DigestIsIncrementalAndRestartable) {
  const std::string phrase = "a phrase fed in uneven pieces, longer than one chain block";
  std::array<std::uint8_t, 8> whole{}, pieces{};
  PhraseDigest digest;
  digest.DigestAdd(Bytes(phrase));
  digest.DigestFinish(whole);

  digest.DigestInit();
  digest.DigestAdd(Bytes(phrase.substr(0, 3)));
  digest.DigestAdd(Bytes(phrase.substr(3, 11)));
  digest.DigestAdd(Bytes(phrase.substr(14)));
  digest.DigestFinish(pieces);
  EXPECT_EQ(whole, pieces);

  // The result is capped at the pool size.
  std::vector<std::uint8_t> big(300, 0xEE);
  digest.DigestInit();
  EXPECT_EQ(digest.DigestFinish(big), 256u);
  EXPECT_EQ(big[256], 0xEE);
  EXPECT_EQ(Hex(std::span(big).first(8)), "0bd132aa831c56ac");
}

}  // namespace
}  // namespace corvane
