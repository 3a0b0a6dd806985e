/*
 * Turns view-change reports into "Path" lines. A member-list insertion or a path change carries a
 * row index as its leading decimal digits, and that index is looked up in the member model to get
 * the alias, the state word and the since time.
 */
#include "headless/path_report.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace corvane {

PathReport::PathReport(const MemberListModel& members, Print print)
    : members_(members), print_(std::move(print)) {}

void PathReport::OnViewChange(std::string_view what, std::string_view value) {
  if (what == "MemberList") {
    if (!value.starts_with("insert ")) return;
    // Drops the seven characters of "insert " so the index parses from the start of the value,
    // e.g. "insert 3" gives row 3.
    value.remove_prefix(7);
  } else if (what != "MemberPath") {
    return;
  }
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
  // An unparsable or out-of-range index prints nothing.
  if (error != std::errc() || index >= members_.Count()) return;
  const PathMark path = members_.Path(index);
  char since[32];
  std::snprintf(since, sizeof since, "%.3f", static_cast<double>(path.since.count()) / 1000.0);
  print_("Path", std::string(MemberLineAlias(members_.Lines()[index])) + ": " +
                     std::string(PathStateWord(path.state)) + " since " + since);
}

}  // namespace corvane
