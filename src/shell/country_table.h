#pragma once

#include <array>
#include <string>
#include <string_view>

namespace corvane {

// The countries offered for choice in the profile, in the order they are listed. The
// doubled and tripled apostrophes are part of the names as shown.
extern const std::array<std::string_view, 246> kCountryNames;

// The name of the flag shown for a country text typed or chosen by the user (8-bit text, as
// the settings hold it). The text is upper-cased (a to z only) and the flag table's rows are
// tried in order: the first row with a keyword anywhere in the text decides, a row with
// rows of its own tries those and falls back to its own flag. Without a match, and for
// the rows that name no flag, the flag is "Canada". The one name outside ASCII,
// "C\xF4te d'Ivoire", is in the 8-bit code of the settings.
std::string CountryToFlagName(std::string_view country);

// The path of the country's flag on the flag server: "/images/flags/<flag name>.jpg" with
// every blank as "%20" and nothing else changed, except that a character outside ASCII goes
// out as the percent-encoded UTF-8 of its 8-bit code, so the path is plain ASCII.
std::string FlagRequestPath(std::string_view country);

// The 8-bit text of the settings as UTF-8, for printing.
std::string Latin1ToUtf8(std::string_view text);

}  // namespace corvane
