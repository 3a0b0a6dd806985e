#include "features/fingerprint.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace corvane {
namespace {

TEST(Fingerprint, EqualPhrasesShareOneAndEveryOtherPhraseDiffers) {
  // Neighbours differ in one character, in case only, in length or in a trailing blank.
  const std::vector<std::string> phrases = {
      "secret",
      "secreT",
      "Secret",
      "SECRET",
      "secret ",
      "secre",
      "secrets",
      "a",
      "b",
      "A",
      "1",
      "x",
      "correct horse battery staple",
      "correct horse battery stapLe",
      std::string(32, 'z'),
      std::string(31, 'z') + "y",
      "\xe9t\xe9",
      "ete",
  };
  const std::regex shape("[0-9A-F]{4} [0-9A-F]{4}");
  std::set<std::string> seen;
  for (const std::string& phrase : phrases) {
    const std::string print = PhraseFingerprint(phrase);
    EXPECT_TRUE(std::regex_match(print, shape)) << phrase << " -> " << print;
    EXPECT_EQ(PhraseFingerprint(std::string(phrase)), print) << phrase;
    EXPECT_TRUE(seen.insert(print).second) << phrase << " shares " << print;
  }
}

TEST(Fingerprint, FollowsTheKeyTheCipherUses) {
  TLbDES cipher;
  cipher.SetKeyFromPhrase("secret");
  EXPECT_EQ(KeyFingerprint(cipher.GetKey()), PhraseFingerprint("secret"));

  // Independently computed: the first four bytes of SHA-256 over the label and the key.
  const TLbDES::Key key = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  EXPECT_EQ(KeyFingerprint(key), "4769 2FDD");

  // The cipher ignores each byte's lowest bit, so flipping them all changes nothing; a
  // key bit the cipher uses changes the fingerprint.
  TLbDES::Key parity = key;
  for (auto& b : parity) b ^= 0x01;
  EXPECT_EQ(KeyFingerprint(parity), KeyFingerprint(key));
  TLbDES::Key other = key;
  other[7] ^= 0x02;
  EXPECT_NE(KeyFingerprint(other), KeyFingerprint(key));
}

TEST(Fingerprint, NoPhraseHasNone) {
  EXPECT_EQ(PhraseFingerprint(""), "");
}

}  // namespace
}  // namespace corvane
