#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/store/settings_store.h"

namespace corvane {

// One line of the settings file, as read. The file is INI-style text:
//
//   [Software\Client]        a section; the name after "Software\" is escaped as below
//   UserName="No Name"       a text value, always in double quotes
//   Left=10                  an integer value, bare decimal
//   ; comment or # comment   kept as written
//
// Inside quotes and section names, \\ \" \n \r \t and \xHH stand for the byte they name;
// every other byte stands for itself, so any 8-bit text round-trips. Keys made only of
// letters, digits, '_', '.' and '-' are written bare, any other key in quotes. A bare value
// that is not a 32-bit decimal number is read as text (a hand edit such as Gender=m).
struct IniLine {
  enum class Kind {
    kBlank,      // empty or blanks only
    kComment,    // starts with ';' or '#'
    kSection,    // [Software\<name>]: `name` holds the section
    kForeign,    // another well-formed [header]: kept as written with the lines below it
    kValue,      // key=value: `name` holds the key, `value` the value
    kBadHeader,  // starts with '[' but does not end with ']': cannot be read
    kDamaged,    // anything else that cannot be read
  };
  Kind kind = Kind::kDamaged;
  std::string name;
  StoredValue value;
};

// Reads one line (without its '\n'; a trailing '\r' is ignored).
IniLine ParseIniLine(std::string_view line);

std::string FormatSectionLine(std::string_view section);
std::string FormatValueLine(std::string_view key, const StoredValue& value);

// The escaped form of `text` inside double quotes, and back. Unquote reads a quoted text at
// the start of `in` and leaves `in` just after its closing quote; nullopt when malformed.
std::string QuoteText(std::string_view text);
std::optional<std::string> UnquoteText(std::string_view& in);

}  // namespace corvane
