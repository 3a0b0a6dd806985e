/*
 * Tests ParseIpv4 and FormatIpv4. Parsing accepts exactly four dot-separated decimal parts of one
 * to three digits, each at most 255, and packs them into a 32-bit value with the first part in the
 * top byte; formatting writes that value back in dotted form.
 */
#include "platform/runtime/ipv4.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvane {
namespace {

struct ParseCase {
  std::string text;
  std::optional<std::uint32_t> value;
};

TEST(Ipv4Test, ParsesOnlyFourDecimalParts) {
  // Leading zeros are allowed within three digits, while signs, spaces, hex, empty parts and a
  // trailing NUL are all refused.
  const ParseCase cases[] = {
      {"0.0.0.0", 0},
      {"127.0.0.1", 0x7F000001},
      {"255.255.255.255", 0xFFFFFFFF},
      {"192.168.001.010", 0xC0A8010A},  // leading zeros are decimal
      {"", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"1.2.3.256", std::nullopt},
      {"1.2.3.1000", std::nullopt},
      {"1.2.3.0001", std::nullopt},
      {"1..3.4", std::nullopt},
      {"1.2.3.4.", std::nullopt},
      {".1.2.3", std::nullopt},
      {" 1.2.3.4", std::nullopt},
      {"1.2.3.4 ", std::nullopt},
      {"+1.2.3.4", std::nullopt},
      {"1.-2.3.4", std::nullopt},
      {"0x1.2.3.4", std::nullopt},
      {"localhost", std::nullopt},
      {std::string("1.2.3.4\0", 8), std::nullopt},
  };
  for (const ParseCase& c : cases) {
    const auto parsed = ParseIpv4(c.text);
    // Stops at the first case that parses when it should not, or the reverse, and quotes the text
    // so stray spaces show.
    ASSERT_EQ(parsed.has_value(), c.value.has_value()) << '"' << c.text << '"';
    if (parsed) {
      EXPECT_EQ(parsed->value, *c.value) << c.text;
    }
  }
}

TEST(Ipv4Test, FormatsDotted) {
  EXPECT_EQ(FormatIpv4(Ipv4{0}), "0.0.0.0");
  EXPECT_EQ(FormatIpv4(Ipv4{0xC0A8010A}), "192.168.1.10");
  EXPECT_EQ(FormatIpv4(Ipv4{0xFFFFFFFF}), "255.255.255.255");
  EXPECT_EQ(ParseIpv4(FormatIpv4(Ipv4{0x0A000102}))->value, 0x0A000102u);
}

}  // namespace
}  // namespace corvane
