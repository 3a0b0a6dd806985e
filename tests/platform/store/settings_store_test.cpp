/*
 * Tests how a settings store reads one key held as text or as a 32-bit integer back as a string,
 * integer or bool, and which kind a write leaves. Each parameterised case runs all four reads on a
 * fresh memory store; the other tests cover absent keys, writes over existing keys, and
 * ParseDecimal.
 */
#include "platform/store/settings_store.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/store/memory_settings_store.h"

namespace corvane {
namespace {

constexpr std::string_view kSection = "Client";

// How one stored value reads as each kind.
struct ReadCase {
  StoredValue stored;
  std::string as_string;
  std::int32_t as_integer;  // read with default 77
  bool as_bool_default_true;
  bool as_bool_default_false;
};

class StoredValueReads : public testing::TestWithParam<ReadCase> {};

TEST_P(StoredValueReads, FollowTheKindRules) {
  const ReadCase& c = GetParam();
  MemorySettingsStore store;
  // The case's variant picks the kind under test: text goes in through PutText, anything else as
  // an int32 through PutInteger.
  if (const auto* text = std::get_if<std::string>(&c.stored)) {
    store.PutText(kSection, "Key", *text);
  } else {
    store.PutInteger(kSection, "Key", std::get<std::int32_t>(c.stored));
  }
  EXPECT_EQ(store.ReadString(kSection, "Key", "default"), c.as_string);
  EXPECT_EQ(store.ReadInteger(kSection, "Key", 77), c.as_integer);
  EXPECT_EQ(store.ReadBool(kSection, "Key", true), c.as_bool_default_true);
  EXPECT_EQ(store.ReadBool(kSection, "Key", false), c.as_bool_default_false);
}

// A bool read follows the integer read: a number is true unless it is zero, and text that is not a
// number gives the bool default. So "yes" reads true with default true and false with default
// false, and "2147483648", one past INT_MAX, gives 77.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StoredValueReads,
    testing::Values(ReadCase{std::int32_t{5}, "5", 5, true, true},
                    ReadCase{std::int32_t{0}, "0", 0, false, false},
                    ReadCase{std::int32_t{-3}, "-3", -3, true, true},
                    ReadCase{std::string("1"), "1", 1, true, true},
                    ReadCase{std::string("0"), "0", 0, false, false},
                    ReadCase{std::string("12"), "12", 12, true, true},
                    ReadCase{std::string("-2147483648"), "-2147483648", INT_MIN, true, true},
                    // Text that is not a 32-bit decimal number gives the default.
                    ReadCase{std::string("yes"), "yes", 77, true, false},
                    ReadCase{std::string(""), "", 77, true, false},
                    ReadCase{std::string(" 5"), " 5", 77, true, false},
                    ReadCase{std::string("5x"), "5x", 77, true, false},
                    ReadCase{std::string("2147483648"), "2147483648", 77, true, false}));

// The same key name in another section does not count as present.
TEST(SettingsStore, MissingValuesReadAsTheirDefaults) {
  MemorySettingsStore store;
  store.PutText("Other", "Key", "elsewhere");
  EXPECT_EQ(store.ReadString(kSection, "Key", "dflt"), "dflt");
  EXPECT_EQ(store.ReadInteger(kSection, "Key", -9), -9);
  EXPECT_TRUE(store.ReadBool(kSection, "Key", true));
  EXPECT_FALSE(store.ReadBool(kSection, "Key", false));
}

// WriteInteger keeps the kind a key already has, so "AsText" stays text; a new key becomes an
// integer. WriteBool stores "0" or "1" as text, even over the integer in "Flag".
TEST(SettingsStore, WriteIntegerKeepsTextAsTextAndBooleansAreAlwaysText) {
  MemorySettingsStore store;
  store.PutText(kSection, "AsText", "10");
  store.PutInteger(kSection, "AsInteger", 10);
  store.PutInteger(kSection, "Flag", 1);

  ASSERT_TRUE(store.WriteInteger(kSection, "AsText", -42));
  ASSERT_TRUE(store.WriteInteger(kSection, "AsInteger", -42));
  ASSERT_TRUE(store.WriteInteger(kSection, "New", 7));
  ASSERT_TRUE(store.WriteBool(kSection, "Flag", false));
  ASSERT_TRUE(store.WriteBool(kSection, "NewFlag", true));

  EXPECT_EQ(store.Get(kSection, "AsText"), StoredValue(std::string("-42")));
  EXPECT_EQ(store.Get(kSection, "AsInteger"), StoredValue(std::int32_t{-42}));
  EXPECT_EQ(store.Get(kSection, "New"), StoredValue(std::int32_t{7}));
  EXPECT_EQ(store.Get(kSection, "Flag"), StoredValue(std::string("0")));
  EXPECT_EQ(store.Get(kSection, "NewFlag"), StoredValue(std::string("1")));
}

TEST(SettingsStore, ParseDecimalTakesOnlyAWholeSignedNumber) {
  EXPECT_EQ(ParseDecimal("+5"), 5);
  EXPECT_EQ(ParseDecimal("-0"), 0);
  EXPECT_EQ(ParseDecimal("2147483647"), INT_MAX);
  // "-2147483649" is one below INT_MIN, so it does not fit 32 bits.
  for (const char* bad : {"", "+", "-", "+-5", "++5", "5 ", "0x10", "1e3", "-2147483649"}) {
    EXPECT_EQ(ParseDecimal(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace corvane
