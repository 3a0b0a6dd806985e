// The flag pictures shipped with the server: one for every flag the client can ask for.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "platform/jpeg/jpeg_decoder.h"
#include "shell/country_table.h"

namespace corvane {
namespace {

TEST(ShippedFlags, EveryCountryOfTheListHasADecodablePicture) {
  std::set<std::string> flags;
  for (const std::string_view country : kCountryNames) {
    flags.insert(Latin1ToUtf8(CountryToFlagName(country)));
  }
  // Texts typed by hand reach a few flags no listed name does.
  for (const char* typed : {"OAS", "WESTERN SAMOA", "SERBIA", "NETHERLANDS ANTILLES", "zzz"}) {
    flags.insert(Latin1ToUtf8(CountryToFlagName(typed)));
  }
  for (const std::string& flag : flags) {
    SCOPED_TRACE(flag);
    std::ifstream file(CORVANE_SHIPPED_FLAGS "/" + flag + ".jpg", std::ios::binary);
    ASSERT_TRUE(file) << "no picture";
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(DecodeJpeg(bytes).size(), QSize(64, 48));
  }
}

}  // namespace
}  // namespace corvane
