/*
 * Checks that MakeClientID gives 12 characters, all digits 0 to 8, and distinct ids across 200
 * quick calls. It also checks that the same seed in a std::mt19937 gives the same id.
 */
#include "app/client_id.h"

#include <gtest/gtest.h>

#include <set>

namespace corvane {
namespace {

TEST(ClientIdTest, TwelveDigitsZeroToEightAndDifferentForClientsStartedTogether) {
  std::set<std::string> ids;
  std::set<char> digits;
  for (int i = 0; i < 200; ++i) {
    const std::string id = MakeClientID();
    ASSERT_EQ(id.size(), 12u);
    for (char c : id) {
      EXPECT_TRUE(c >= '0' && c <= '8') << id;
      digits.insert(c);
    }
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 200u);
  // 200 ids make 2400 digits, enough for all nine digits to appear.
  EXPECT_EQ(digits.size(), 9u);  // every digit 0 to 8 turns up, 9 never
}

TEST(ClientIdTest, TheSameSourceGivesTheSameId) {
  std::mt19937 a(5), b(5);
  EXPECT_EQ(MakeClientID(a), MakeClientID(b));
}

}  // namespace
}  // namespace corvane
