/*
 * Tests TChannelControl's start values, its handling of name replies, and the wrap-around search
 * for selectable rows, plus PadChannelNumber.
 */
#include "session/channel_table.h"

#include <gtest/gtest.h>

#include "shell/channel_display_model.h"

namespace corvane {
namespace {

// Row 20 is selectable only when the table is not private-only, and row 21 never is. Row 999
// exists with its number and the name "No Connection". InitChannelTable leaves Key untouched.
TEST(ChannelTableTest, StartValuesDependOnPrivateOnly) {
  for (const bool private_only : {false, true}) {
    TChannelControl table;
    table.Row(500).Key = "kept";
    table.InitChannelTable(private_only);
    EXPECT_EQ(table.Row(20).State, !private_only);
    EXPECT_FALSE(table.Row(21).State);
    EXPECT_EQ(table.Row(999).Number, 999);
    EXPECT_EQ(table.Row(999).Name, "No Connection");
    EXPECT_EQ(table.Row(500).Key, "kept");
  }
}

TEST(ChannelTableTest, NameRepliesOutsideTheTableAreIgnored) {
  TChannelControl table;
  table.InitChannelTable(false);
  // Rows run from 1 to 999, so a reply numbered 0, -1 or 1000 changes nothing and returns false.
  for (const std::int32_t n : {0, -1, 1000}) {
    EXPECT_FALSE(table.ApplyNameReply({.Number = n, .State = true, .Name = "x"}));
  }
  TChannelEntry reply{.Number = 5, .State = false, .Name = "Five"};
  reply.Encrypted = true;  // table state is never taken from a reply
  EXPECT_TRUE(table.ApplyNameReply(reply));
  EXPECT_EQ(table.Row(5).Name, "Five");
  EXPECT_FALSE(table.Row(5).State);
  EXPECT_TRUE(table.Row(5).NameKnown);
  EXPECT_FALSE(table.Row(5).Encrypted);
}

struct SearchCase {
  std::vector<std::int32_t> selectable;
  std::int32_t from;
  TDirection direction;
  std::optional<std::int32_t> found;
};

// The search starts just past `from` and wraps at either end. From 20 with Next, rows {1, 2, 20}
// give 1. From 1 with Previous, they give 20. A lone selectable row finds itself, and a start row
// that is not selectable (101) still finds the next one (102).
TEST(ChannelTableTest, SearchFindsTheNextSelectableRowAndWraps) {
  const std::vector<SearchCase> cases = {
      {{1, 2, 20}, 0, TDirection::Next, 1},
      {{1, 2, 20}, 20, TDirection::Next, 1},
      {{1, 2, 20}, 1, TDirection::Previous, 20},
      {{1, 100}, 1, TDirection::Previous, 100},
      {{1, 100, 102}, 1, TDirection::Previous, 102},
      {{1, 5}, 999, TDirection::Next, 1},
      {{999}, 1, TDirection::Previous, 999},
      {{7}, 7, TDirection::Next, 7},  // the only one: back to itself
      {{102}, 101, TDirection::Next, 102},
      {{}, 0, TDirection::Next, std::nullopt},
  };
  for (const SearchCase& c : cases) {
    TChannelControl table;
    // A private-only start lets each case mark exactly which rows are selectable.
    table.InitChannelTable(true);
    for (std::int32_t n : c.selectable) table.Row(n).State = true;
    EXPECT_EQ(FindSelectable(table, c.from, c.direction), c.found) << c.from;
  }
}

TEST(ChannelDisplayTest, NumbersArePaddedToThreeCharacters) {
  const std::vector<std::pair<std::int32_t, std::string>> cases = {
      {7, "  7"}, {42, " 42"}, {101, "101"}, {999, "999"}, {0, "  0"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(PadChannelNumber(n), text);
}

}  // namespace
}  // namespace corvane
