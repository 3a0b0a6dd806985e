/*
 * Tests the TLbDES cipher against known answers and against nettle's DES, used directly as a
 * reference. Helpers turn hex into bytes and keys, build counting plaintexts, and encipher a whole
 * buffer sized by CipherLength. RawDecipherBlock reads one block with nettle, bypassing TLbDES, so
 * the layout of the final block can be checked. The cases cover output length, parity bits,
 * padding, round trips, short or damaged input, in-place use and outputs that are too small.
 */
#include <gtest/gtest.h>
#include <nettle/des.h>

#include <numeric>
#include <random>
#include <vector>

#include "features/lb_des.h"

namespace corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads two hex digits per byte. A lone trailing digit is dropped, because the loop needs both
// digits of a pair.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// The key starts zeroed, so a hex string shorter than 16 digits leaves the remaining key bytes at
// zero.
TLbDES::Key KeyFromHex(std::string_view hex) {
  TLbDES::Key key{};
  const Bytes b = FromHex(hex);
  std::copy(b.begin(), b.end(), key.begin());
  return key;
}

// Yields the bytes 1, 2, …, n, so every position differs (up to 255) and any misplaced byte shows.
Bytes Sequence(std::size_t n) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), std::uint8_t{1});
  return b;
}

// Checks that EncipherBuffer fills exactly the length CipherLength promises; for example, 13 plain
// bytes give 16.
Bytes Encipher(const TLbDES& des, const Bytes& plain) {
  Bytes cipher(TLbDES::CipherLength(plain.size()));
  EXPECT_EQ(des.EncipherBuffer(plain, cipher), cipher.size());
  return cipher;
}

// Plain form of one cipher block under `key`, read with the DES library directly.
Bytes RawDecipherBlock(const TLbDES::Key& key, const std::uint8_t* block) {
  // Parity bits are set before scheduling the key, so keys that differ only in each byte's lowest
  // bit give the same nettle schedule.
  des_ctx ctx;
  std::uint8_t fixed[8];
  des_fix_parity(8, fixed, key.data());
  des_set_key(&ctx, fixed);
  Bytes out(8);
  // With a length of 8, nettle deciphers exactly one block, without any of TLbDES's count-byte
  // handling.
  des_decrypt(&ctx, 8, out.data(), block);
  return out;
}

TEST(LbDES, CipherLength) {
  // Each length maps to the next multiple of 8 strictly above it (7 → 8, 8 → 16, 133 → 136), so a
  // final block always follows the data.
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 8}, {7, 8}, {8, 16}, {75, 80}, {133, 136}};
  for (const auto& [n, length] : cases) EXPECT_EQ(TLbDES::CipherLength(n), length) << n;
}

// Known answers: the classic FIPS vector, and the weak key 0101..01, which must still be
// scheduled and used as it is.
TEST(LbDES, DesKnownAnswers) {
  const struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
      {"0101010101010101", "0000000000000000", "8CA64DE9C1B123A7"},
  };
  // Only the first cipher block is compared. The 8-byte plain input also gets a second,
  // all-padding block.
  for (const auto& c : cases) {
    TLbDES des;
    des.SetKey(KeyFromHex(c.key));
    const Bytes cipher = Encipher(des, FromHex(c.plain));
    ASSERT_EQ(cipher.size(), 16u);
    EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 8), FromHex(c.cipher)) << c.key;
  }
}

TEST(LbDES, ParityBitsDoNotMatter) {
  TLbDES with_parity, without_parity, mixed;
  // The three keys differ only in the lowest bit of some bytes (13/12, 57/56, F1/F0 and so on),
  // and the third mixes both forms.
  with_parity.SetKey(KeyFromHex("133457799BBCDFF1"));
  without_parity.SetKey(KeyFromHex("123456789ABCDEF0"));
  mixed.SetKey(KeyFromHex("133456789BBCDEF1"));
  const Bytes plain = Sequence(21);
  EXPECT_EQ(Encipher(with_parity, plain), Encipher(without_parity, plain));
  EXPECT_EQ(Encipher(with_parity, plain), Encipher(mixed, plain));
}

// Final block: the r remaining bytes, zeros, and r in byte 7; whole-block inputs get a block
// of eight zeros. Equal plain blocks give equal cipher blocks (no chaining).
TEST(LbDES, FinalBlockLayout) {
  TLbDES des;
  des.SetKeyFromPhrase("layout");
  // Worked example: for n = 13, r = 5, so the expected final block is 9 10 11 12 13 0 0 5. For n =
  // 16, it is eight zeros.
  for (const std::size_t n : {0u, 5u, 7u, 8u, 13u, 16u, 24u}) {
    const Bytes plain = Sequence(n);
    const Bytes cipher = Encipher(des, plain);
    const std::size_t r = n % 8;
    Bytes expected(8, 0);
    std::copy(plain.end() - r, plain.end(), expected.begin());
    expected[7] = static_cast<std::uint8_t>(r);
    EXPECT_EQ(RawDecipherBlock(des.GetKey(), cipher.data() + cipher.size() - 8), expected) << n;
  }
  // Two equal plain blocks must give equal cipher blocks, which shows that each block is
  // enciphered on its own.
  const Bytes twice(16, 0x42);
  const Bytes cipher = Encipher(des, twice);
  EXPECT_TRUE(std::equal(cipher.begin(), cipher.begin() + 8, cipher.begin() + 8));
}

TEST(LbDES, BufferRoundTrips) {
  TLbDES sender, receiver;
  sender.SetKeyFromPhrase("E-channel phrase");
  receiver.SetKeyFromPhrase("E-channel phrase");
  // The lengths cover empty input, input under, at and over one block, and 133 (16 whole blocks
  // plus 5 bytes).
  for (const std::size_t n : {0u, 1u, 3u, 7u, 8u, 9u, 133u}) {
    const Bytes plain = Sequence(n);
    const Bytes cipher = Encipher(sender, plain);
    Bytes out(cipher.size());
    const std::size_t got = receiver.DecipherBuffer(cipher, out);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + got), plain) << n;
  }
}

TEST(LbDES, DecipherIgnoresBytesAfterTheLastWholeBlock) {
  TLbDES des;
  des.SetKeyFromPhrase("tail");
  const Bytes plain = Sequence(10);
  Bytes cipher = Encipher(des, plain);
  // After four trailing bytes, 16 of the 20 bytes form whole blocks. The final block's count is 2,
  // so 8 + 2 = 10 bytes come back.
  cipher.insert(cipher.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  ASSERT_EQ(cipher.size(), 20u);
  Bytes out(20);
  EXPECT_EQ(des.DecipherBuffer(cipher, out), 10u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 10), plain);
}

TEST(LbDES, ShortInputIsInvalidFileFormat) {
  TLbDES des;
  // Under 8 bytes there is no final block to read, so even empty input must throw.
  for (const std::size_t n : {0u, 1u, 7u}) {
    const Bytes in(n, 0x11);
    Bytes out(8);
    try {
      des.DecipherBuffer(in, out);
      ADD_FAILURE() << n << " bytes deciphered";
    } catch (const ECipherException& e) {
      EXPECT_STREQ(e.what(), "Invalid file format");
    }
  }
}

// A count byte above 7 takes the first 7 bytes of the final block and never more, so the
// result always fits in an output as large as the input.
TEST(LbDES, CountAboveSevenStaysInsideTheFinalBlock) {
  TLbDES des;
  des.SetKeyFromPhrase("count");
  // The test schedules its own nettle context with the same parity-fixed key, so it can encipher a
  // final block that TLbDES would never produce.
  des_ctx ctx;
  std::uint8_t fixed[8];
  des_fix_parity(8, fixed, des.GetKey().data());
  des_set_key(&ctx, fixed);
  for (const std::uint8_t count : {8, 9, 200, 255}) {
    const Bytes plain = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 1, 2, 3, 4, 5, 6, 7, count};
    Bytes cipher(16);
    des_encrypt(&ctx, 16, cipher.data(), plain.data());
    Bytes out(16);
    // The result is 8 bytes from the first block plus at most 7 from the final one, so 15 bytes.
    ASSERT_EQ(des.DecipherBuffer(cipher, out), 15u) << int{count};
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 15), Bytes(plain.begin(), plain.begin() + 15));
    Bytes one_block(8);
    EXPECT_EQ(des.DecipherBuffer(std::span(cipher).last(8), one_block), 7u);
  }
}

// A wrong key or damaged data gives some result but never a failure or an overrun.
TEST(LbDES, WrongKeyOrGarbageNeverOverruns) {
  TLbDES des;
  des.SetKeyFromPhrase("some other key");
  // A fixed seed makes the inputs repeat. Their lengths run from 8 to 157 bytes.
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    Bytes in(8 + rng() % 150);
    for (auto& b : in) b = static_cast<std::uint8_t>(rng());
    Bytes out(in.size());
    // Example: 20 input bytes hold 16 in whole blocks, so the result is at most 15.
    EXPECT_LE(des.DecipherBuffer(in, out), in.size() / 8 * 8 - 1);
  }
}

TEST(LbDES, InPlaceAndTooSmallOutputs) {
  TLbDES des;
  des.SetKeyFromPhrase("in place");
  const Bytes plain = Sequence(13);
  const Bytes expected = Encipher(des, plain);

  Bytes buffer = plain;
  buffer.resize(16);
  // The input is the first 13 bytes of the output buffer itself, and the result must match
  // enciphering between separate buffers.
  EXPECT_EQ(des.EncipherBuffer(std::span(buffer).first(13), buffer), 16u);
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(des.DecipherBuffer(buffer, buffer), 13u);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 13), plain);

  // Both outputs are too small (15 < 16 and 12 < 13). The unchanged bytes show that the size is
  // checked before anything is written.
  Bytes small(15, 0x77);
  EXPECT_THROW(des.EncipherBuffer(plain, small), std::length_error);
  EXPECT_THROW(des.DecipherBuffer(expected, std::span(small).first(12)), std::length_error);
  EXPECT_EQ(small, Bytes(15, 0x77));
}

}  // namespace
}  // namespace corvane
