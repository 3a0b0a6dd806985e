/*
 * Tests the line codec behind the settings file. Formatting a value line or a section line and
 * parsing it back must return the same key, name and value, even for awkward inputs. The parser
 * must also sort raw lines into blank, comment, section, foreign, bad-header, damaged and value
 * kinds.
 */
#include "platform/store/ini_codec.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Every byte value from 0 to 255, including the zero byte and the high bytes.
std::string AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

TEST(IniCodec, ValueLinesRoundTripAnyKeyAndAnyText) {
  // Keys hold separators, comment markers, quotes, blanks, high bytes, a newline and the empty
  // string; each must survive a round trip.
  const std::vector<std::string> keys = {"UserName", "with space", " lead",    "a=b",
                                         "[x",       ";c",         "#d",       "q\"uote",
                                         "",         "\xE9t\xE9",  "new\nline"};
  // The lowest int32 is written as -2147483647 - 1 because the literal 2147483648 does not fit in
  // an int.
  const std::vector<StoredValue> values = {
      std::string(""),           std::string("No Name"),
      std::string("  blanks  "), std::string("a=b;c[d]"),
      std::string("l1\nl2\r\n"), std::string("\\x41 \\\" \""),
      std::string("10"),         AllBytes(),
      std::int32_t{10},          std::int32_t{-2147483647 - 1}};
  for (const auto& key : keys) {
    for (const auto& value : values) {
      const std::string line = FormatValueLine(key, value);
      // The formatted text must hold no raw newline, so that one value always stays on one file
      // line.
      ASSERT_EQ(line.find('\n'), std::string::npos) << line;
      const IniLine parsed = ParseIniLine(line);
      ASSERT_EQ(parsed.kind, IniLine::Kind::kValue) << line;
      EXPECT_EQ(parsed.name, key) << line;
      EXPECT_EQ(parsed.value, value) << line;  // text "10" stays text, 10 stays an integer
    }
  }
}

TEST(IniCodec, SectionLinesRoundTripAnyName) {
  for (const std::string name :
       {"Client", "a]b", "x\\y", "trailing ", " lead", "", "t\tab", "\"q\"", "[br]"}) {
    const std::string line = FormatSectionLine(name);
    const IniLine parsed = ParseIniLine(line);
    ASSERT_EQ(parsed.kind, IniLine::Kind::kSection) << line;
    EXPECT_EQ(parsed.name, name) << line;
  }
  // Section names are stored under the "Software\" prefix.
  EXPECT_EQ(FormatSectionLine("Client"), "[Software\\Client]");
}

TEST(IniCodec, ClassifiesWhatItReads) {
  using K = IniLine::Kind;
  struct Case {
    std::string line;
    K kind;
    StoredValue value = std::string();
  };
  // Spaces around the name and the "=" are trimmed, and a trailing CR is ignored. Bare numbers
  // beyond the int32 range stay text. Quoted values use two-digit \x escapes, so "\x41\x7a" reads
  // as "Az", while a single hex digit makes the line damaged.
  const std::vector<Case> cases = {
      {"", K::kBlank},
      {" \t\r", K::kBlank},
      {"; a comment", K::kComment},
      {"  # another", K::kComment},
      {"[Software\\Client]\r", K::kSection},
      {"[Other]", K::kForeign},
      {"[Software\\bad\\q]", K::kForeign},  // not a name this store writes: kept as is
      {"[Software\\Client", K::kBadHeader},
      {"no equals sign", K::kDamaged},
      {"=1", K::kDamaged},
      {"Key=\"unterminated", K::kDamaged},
      {"Key=\"x\" trailing", K::kDamaged},
      {"Key=\"bad \\q escape\"", K::kDamaged},
      {"Key=\"short \\x4\"", K::kDamaged},
      {"\"Key=1", K::kDamaged},
      {" Left = 12 \r", K::kValue, std::int32_t{12}},
      {"Flag=yes", K::kValue, std::string("yes")},
      {"Big=99999999999", K::kValue, std::string("99999999999")},
      {"Empty=", K::kValue, std::string("")},
      {"Name = \"x\"  ", K::kValue, std::string("x")},
      {"Hex=\"\\x41\\x7a\"", K::kValue, std::string("Az")},
  };
  for (const Case& c : cases) {
    const IniLine parsed = ParseIniLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind) << c.line;
    if (c.kind == K::kValue) {
      EXPECT_EQ(parsed.value, c.value) << c.line;
    }
  }
}

}  // namespace
}  // namespace corvane
