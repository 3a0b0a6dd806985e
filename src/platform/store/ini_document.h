#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/settings_store.h"

namespace corvane {

// The settings file as a sequence of groups of lines (format in ini_codec.h). Lines that are
// not changed are written back exactly as read, so comments, foreign groups and the values of
// other sections stay untouched. Lines that cannot be read are left out of the written text
// and reported by damaged(); the first occurrence of a key in a section is the one that
// counts, and later ones are treated as damaged too.
class IniDocument {
 public:
  static IniDocument Parse(std::string_view bytes);
  std::string Serialize() const;

  std::optional<StoredValue> Find(std::string_view section, std::string_view key) const;
  // Sets a value; false when it already held exactly this value (nothing changed).
  bool Put(std::string_view section, std::string_view key, const StoredValue& value);

  bool damaged() const { return damaged_; }

 private:
  struct Line {
    std::string raw;
    std::optional<std::string> key;  // set for a value line
    StoredValue value;
  };
  struct Group {
    std::optional<std::string> header;   // nullopt for the lines before the first header
    std::optional<std::string> section;  // nullopt for the preamble and foreign groups
    std::vector<Line> lines;
  };

  Line* FindLine(std::string_view section, std::string_view key);
  const Line* FindLine(std::string_view section, std::string_view key) const;

  std::vector<Group> groups_;
  bool damaged_ = false;
};

}  // namespace corvane
