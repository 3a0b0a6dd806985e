#include "shell/country_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace corvane {
namespace {

constexpr const char* kCote = "C\xF4te d'Ivoire";

TEST(CountryTableTest, FlagNames) {
  const struct {
    std::string country;
    std::string flag;
  } cases[] = {
      // No keyword, or a row without a flag: the default.
      {"", "Canada"},
      {"Western Sahara", "Canada"},
      {"Atlantis", "Canada"},
      // Any case; the first row of the table wins, wherever the keyword is.
      {"united states", "United States"},
      {"France or Canada", "Canada"},
      {"I live in GERMANY", "Germany"},
      // A later keyword inside an earlier one.
      {"Romania", "Romania"},
      {"Oman", "Oman"},
      {"Somalia", "Somalia"},
      {"Mali", "Mali"},
      // Nested rows and their fall-backs.
      {"Niger", "Niger"},
      {"Nigeria", "Nigeria"},
      {"Dominica", "Dominica"},
      {"Dominican Republic", "Dominican Republic"},
      {"Korea, Republic of", "South Korea"},
      {"Korea, Democratic People''s Republic of", "North Korea"},
      {"Congo", "Congo"},
      {"Congo, the Democratic Republic of the", "Congo, the Democratic Republic of the"},
      {"Guinea", "Guinea"},
      {"Guinea-Bissau", "Guinea-Bissau"},
      {"Equatorial Guinea", "Equatorial Guinea"},
      {"Papua New Guinea", "Guinea"},
      {"Georgia", "Georgia"},
      {"South Georgia and the South Sandwich Islands",
       "South Georgia and the South Sandwich Islands"},
      {"Samoa", "Samoa"},
      {"American Samoa", "American Samoa"},
      {"Western Samoa", "Western Samoa"},
      {"Virgin Islands, U.S.", "Virgin Islands"},
      {"Virgin Islands, British", "Virgin Islands, British"},
      // Flags of another country or under another name.
      {"Bouvet Island", "Norway"},
      {"Reunion", "France"},
      {"Serbia-Montenegro", "Montenegro"},
      {"Cocos (Keeling) Islands", "Australia"},
      {"Lao People''s Democratic Republic", "Laos"},
      {"Timor-Leste", "East Timor"},
      {"Vatican City State (Holy See)", "Vatican City"},
      {"Croatia (Hrvatska)", "Croatia"},
      // The one name outside ASCII, found from the list entry and from its own text.
      {"Cote D'''ivoire", kCote},
      {kCote, kCote},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountryToFlagName(c.country), c.flag) << c.country;
  }
}

TEST(CountryTableTest, EveryListedCountryHasAFlagRow) {
  // Only the default's own country and the row without a flag give the default.
  std::set<std::string> seen;
  for (const std::string_view country : kCountryNames) {
    const std::string flag = CountryToFlagName(country);
    const bool is_default = country == "Canada" || country == "Western Sahara";
    EXPECT_EQ(flag == "Canada", is_default) << country;
    EXPECT_TRUE(seen.insert(std::string(country)).second) << country << " twice";
  }
  EXPECT_EQ(kCountryNames.front(), "Afghanistan");
  EXPECT_EQ(kCountryNames.back(), "Zimbabwe");
}

TEST(CountryTableTest, RequestPaths) {
  const struct {
    std::string country;
    std::string path;
  } cases[] = {
      {"United States", "/images/flags/United%20States.jpg"},
      {"Congo, the Democratic Republic of the",
       "/images/flags/Congo,%20the%20Democratic%20Republic%20of%20the.jpg"},
      {"Cote D'''ivoire", "/images/flags/C%C3%B4te%20d'Ivoire.jpg"},
      {"", "/images/flags/Canada.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(FlagRequestPath(c.country), c.path) << c.country;
  EXPECT_EQ(Latin1ToUtf8(kCote), "C\xC3\xB4te d'Ivoire");
}

}  // namespace
}  // namespace corvane
