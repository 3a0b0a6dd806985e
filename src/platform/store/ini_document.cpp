/*
 * Holds the settings file as groups of lines so that it can be read, queried, edited and written
 * back. Parse splits the bytes at '\n', classifies each line with ParseIniLine, and files it under
 * the group opened by the latest header; lines it cannot place are dropped and set damaged_.
 * Serialize writes each group's header and raw lines back in order. Find and Put go through
 * FindLine, which returns the first line with that key in a group of that section. Put either
 * rewrites that line or inserts a new one, adding a new group at the end when the section has
 * none.
 */
#include "platform/store/ini_document.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/store/ini_codec.h"

namespace corvane {
namespace {

constexpr std::string_view kFileComment =
    "; Corvane settings: one [Software\\<program name>] group per program; text values in "
    "double quotes, integers bare.";

bool IsBlankLine(std::string_view raw) {
  return ParseIniLine(raw).kind == IniLine::Kind::kBlank;
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument doc;
  // The preamble group comes first, so groups_.back() always exists, even for empty input.
  doc.groups_.push_back(Group{});
  bool in_lost_group = false;
  std::set<std::pair<std::string, std::string>> seen;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    const std::string_view raw = bytes.substr(0, end);
    // A last line with no '\n' ends at npos and takes the rest of the bytes; Serialize later
    // writes it back with a '\n'.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);

    IniLine line = ParseIniLine(raw);
    Group& group = doc.groups_.back();
    // A group with a header but no section is a foreign one.
    const bool foreign = group.header && !group.section;
    if (foreign && line.kind != IniLine::Kind::kSection && line.kind != IniLine::Kind::kForeign) {
      // A group that is not ours keeps its lines exactly as they are, whatever they hold.
      group.lines.push_back(Line{std::string(raw), std::nullopt, {}});
      continue;
    }
    switch (line.kind) {
      case IniLine::Kind::kSection:
      case IniLine::Kind::kForeign: {
        // Any readable header ends a lost stretch, and the lines after it go into the new group.
        in_lost_group = false;
        Group next{std::string(raw), std::nullopt, {}};
        if (line.kind == IniLine::Kind::kSection) next.section = std::move(line.name);
        doc.groups_.push_back(std::move(next));
        continue;
      }
      case IniLine::Kind::kBadHeader:
        // The lines below a header that cannot be read belong to no known group.
        doc.damaged_ = true;
        // The bad header itself is dropped, and so is everything under it up to the next header;
        // without the flag those lines would join the previous group.
        in_lost_group = true;
        continue;
      case IniLine::Kind::kDamaged:
        doc.damaged_ = true;
        continue;
      case IniLine::Kind::kBlank:
      case IniLine::Kind::kComment:
        // Blank and comment lines under an unreadable header are dropped with it.
        if (in_lost_group) continue;
        group.lines.push_back(Line{std::string(raw), std::nullopt, {}});
        continue;
      case IniLine::Kind::kValue:
        if (in_lost_group) {
          doc.damaged_ = true;
          continue;
        }
        // Only the preamble has no header, so this is a value before the first header.
        if (!group.header) {  // a value outside any group
          doc.damaged_ = true;
          continue;
        }
        // The set spans the whole document. A repeated section header therefore cannot redefine a
        // key, and the first occurrence stays the one FindLine returns.
        if (!seen.emplace(*group.section, line.name).second) {
          doc.damaged_ = true;
          continue;
        }
        group.lines.push_back(Line{std::string(raw), std::move(line.name), std::move(line.value)});
        continue;
    }
  }
  return doc;
}

std::string IniDocument::Serialize() const {
  std::string out;
  for (const Group& group : groups_) {
    // Each stored line gets one '\n'. A '\r' kept at the end of a raw line is written back
    // unchanged.
    if (group.header) out += *group.header + '\n';
    for (const Line& line : group.lines) out += line.raw + '\n';
  }
  return out;
}

const IniDocument::Line* IniDocument::FindLine(std::string_view section,
                                               std::string_view key) const {
  for (const Group& group : groups_) {
    // Preamble and foreign groups have no section, so they never match.
    if (group.section != section) continue;
    for (const Line& line : group.lines) {
      // Comment and blank lines have no key, so they never match.
      if (line.key == key) return &line;
    }
  }
  return nullptr;
}

IniDocument::Line* IniDocument::FindLine(std::string_view section, std::string_view key) {
  // Uses the const search; the non-const object may then change the line it returns.
  return const_cast<Line*>(std::as_const(*this).FindLine(section, key));
}

std::optional<StoredValue> IniDocument::Find(std::string_view section, std::string_view key) const {
  if (const Line* line = FindLine(section, key)) return line->value;
  return std::nullopt;
}

bool IniDocument::Put(std::string_view section, std::string_view key, const StoredValue& value) {
  if (Line* line = FindLine(section, key)) {
    // Storing the same value leaves the raw line as written, formatting included, and reports no
    // change.
    if (line->value == value) return false;
    line->value = value;
    // A changed value replaces the line with freshly formatted text, so the old spacing or quoting
    // is lost.
    line->raw = FormatValueLine(key, value);
    return true;
  }
  Line added{FormatValueLine(key, value), std::string(key), value};

  auto group = std::find_if(groups_.begin(), groups_.end(),
                            [&](const Group& g) { return g.section == section; });
  if (group == groups_.end()) {
    // The document counts as empty when it has no headers and only blank lines, for example when
    // no file existed yet.
    const bool empty = std::all_of(groups_.begin(), groups_.end(), [](const Group& g) {
      return !g.header && std::all_of(g.lines.begin(), g.lines.end(),
                                      [](const Line& l) { return IsBlankLine(l.raw); });
    });
    // An empty document is replaced by a preamble that holds only the file comment.
    if (empty) {
      groups_.clear();
      groups_.push_back(
          Group{std::nullopt, std::nullopt, {Line{std::string(kFileComment), std::nullopt, {}}}});
    }
    // Keep one blank line between groups.
    Group& last = groups_.back();
    const bool has_content = last.header || !last.lines.empty();
    // A blank line is added before the new header unless the last group already ends with one.
    if (has_content && (last.lines.empty() || !IsBlankLine(last.lines.back().raw))) {
      last.lines.push_back(Line{});
    }
    groups_.push_back(Group{FormatSectionLine(section), std::string(section), {}});
    // The new group is the last one; the push_back above may have moved the vector, so the
    // iterator is taken again.
    group = std::prev(groups_.end());
  }
  // A new value goes after the group's last non-blank line, before its blank separators.
  auto& lines = group->lines;
  auto at = lines.end();
  while (at != lines.begin() && IsBlankLine(std::prev(at)->raw)) --at;
  lines.insert(at, std::move(added));
  return true;
}

}  // namespace corvane
