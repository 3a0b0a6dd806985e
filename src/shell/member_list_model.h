#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "session/peer_path.h"
#include "shell/view_changes.h"

namespace corvane {

// The member list of the main window: one line per peer, at the peer's index in the peer
// table. A line is the peer's alias, optionally followed by ";1" (key check matched, or
// announced as enciphered) or ";2" (key mismatch). Reports "MemberList" with
// "insert <i> <line>", "set <i> <line>", "remove <i>" or "clear". Each line also carries the
// path to its peer (a mark beside the alias), changed with "MemberPath" "<i> <state word>".
class MemberListModel {
 public:
  explicit MemberListModel(const ViewChanges& changes) : changes_(changes) {}

  const std::vector<std::string>& Lines() const { return lines_; }
  std::size_t Count() const { return lines_.size(); }

  // Index beyond the end: appended. The others ignore an index that holds no line.
  void Insert(std::size_t index, std::string line, PathMark path = {});
  void Set(std::size_t index, std::string line);
  void SetPath(std::size_t index, PathMark path);
  // The path of line `index`; a waiting one for an index that holds no line.
  PathMark Path(std::size_t index) const;
  void Remove(std::size_t index);
  void Clear();

  // The currently selected line, as the window reports it; -1 for none.
  int Selected() const { return selected_; }
  void SetSelected(int index);

 private:
  void Report(std::string_view value) const { changes_.Report("MemberList", value); }

  const ViewChanges& changes_;
  std::vector<std::string> lines_;
  std::vector<PathMark> paths_;  // index for index with lines_
  int selected_ = -1;
};

// The alias shown on a member list line: the text before ";".
std::string_view MemberLineAlias(std::string_view line);
// The picture number of a line: 1 or 2 for the ";1" and ";2" suffixes, 0 for none.
int MemberLinePicture(std::string_view line);

}  // namespace corvane
