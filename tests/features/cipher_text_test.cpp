/*
 * Tests the Base64 codec and the TLbDES text cipher, whose output is Base64 text. Encoding is
 * standard padded Base64 without line breaks. Decoding is lenient with in-range characters outside
 * the alphabet but throws runtime_error, always with one message, for any other character or a
 * length that is not a multiple of four. The cipher tests check output lengths, fixed outputs for
 * one key, and how each kind of bad input fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/base64.h"
#include "features/lb_des.h"

namespace corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

TEST(Base64, EncodesStandardFormWithoutLineBreaks) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, text] : cases) EXPECT_EQ(Base64Encode(Of(plain)), text);
  // 300 bytes give 400 characters, with no newline added.
  EXPECT_EQ(Base64Encode(Bytes(300, 0xFB)).find('\n'), std::string::npos);
}

// '=' and other in-range characters outside the alphabet count as 127 and do not stop
// decoding; '=' in position 3 or 4 only shortens its own group.
TEST(Base64, DecodesWithTolerantRules) {
  // In "A[AA" the 127 from '[' sits in the second place: 127 × 4096 = 0x07F000, which gives the
  // bytes 07 F0 00. An '=' in that place gives the same result.
  const std::pair<std::string, Bytes> cases[] = {
      {"", {}},
      {"Zm9vYmFy", Of("foobar")},
      {"Zg==", Of("f")},
      {"Zm8=", Of("fo")},
      {"QQ==QUJD", Of("AABC")},
      {"A[AA", {0x07, 0xF0, 0x00}},
      {"A=AA", {0x07, 0xF0, 0x00}},
      {"AAA=", {0x00, 0x00}},
      {"AA=A", {0x00}},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(Base64Decode(text), bytes) << text;
}

TEST(Base64, RejectsOutOfRangeCharactersAndIncompleteGroups) {
  // Rejected are whitespace, NUL, a high byte, and '*' and '{', which lie just outside '+' and
  // 'z'. Lengths of 5, 6 and 7 are also rejected.
  const std::string cases[] = {
      "Zm9v Zm9v", "Zm9v\nZm9v", "Zm9v\r\n", "Zm9*",   "Zm9{", std::string("Zm9\0", 4),
      "Zm9\xC3",   "Zm9vZ",      "Zm9vZm",   "Zm9vZm9"};
  for (const std::string& text : cases) {
    try {
      Base64Decode(text);
      ADD_FAILURE() << "decoded " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Invalid Base64 Character") << text;
    }
  }
}

TEST(CipherText, LengthsAndRoundTrips) {
  TLbDES a, b;
  a.SetKeyFromPhrase("shared phrase");
  b.SetKeyFromPhrase("shared phrase");
  // The ciphertext is the plain length plus at least one byte, rounded up to a multiple of 8. A
  // length of 0 or 7 gives 8 bytes and 12 characters, 8 gives 16 bytes and 24 characters, and 75
  // gives 80 bytes and 108 characters.
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 12},
      {"ENCTEST", 12},
      {"exactly8", 24},
      {std::string(75, 'x'), 108},
      {std::string("nul\0inside\xFF\x80 high bytes", 22), 32},
  };
  for (const auto& [text, length] : cases) {
    const std::string cipher = a.EncipherText(text);
    EXPECT_EQ(cipher.size(), length) << text;
    EXPECT_EQ(b.DecipherText(cipher), text);
  }
}

// The wire form of one key and two texts, pinned against regressions.
TEST(CipherText, GoldenCipherTexts) {
  TLbDES des;
  des.SetKeyFromPhrase("Corvane");
  EXPECT_EQ(des.EncipherText("Hello, channel!"), "+kFNM8GGQgbeh3oSFjT3WA==");
  EXPECT_EQ(des.EncipherText("ENCTEST"), "WA5QMe/snB8=");
  EXPECT_EQ(des.DecipherText("WA5QMe/snB8="), "ENCTEST");
}

TEST(CipherText, DecipherFailures) {
  TLbDES des;
  des.SetKeyFromPhrase("Corvane");
  const std::string good = des.EncipherText("ENCTEST");

  // These are valid Base64 but decode to 0, 3 or 1 bytes, not whole blocks, so they fail as cipher
  // errors.
  for (const std::string& text : {std::string(""), std::string("QUJD"), std::string("QQ==")}) {
    EXPECT_THROW(des.DecipherText(text), ECipherException) << text;
  }
  // Base64 defects must come out as the Base64 error, not as ECipherException.
  for (const std::string& text : {good + "A", good.substr(0, 6) + " " + good.substr(7),
                                  good.substr(0, 4) + "\n" + good.substr(4)}) {
    try {
      des.DecipherText(text);
      ADD_FAILURE() << "deciphered " << text;
    } catch (const ECipherException&) {
      ADD_FAILURE() << "wrong failure for " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Invalid Base64 Character");
    }
  }

  TLbDES other;
  other.SetKeyFromPhrase("not Corvane");
  // Here a wrong key produces other text instead of an exception.
  EXPECT_NE(other.DecipherText(good), "ENCTEST");
}

}  // namespace
}  // namespace corvane
