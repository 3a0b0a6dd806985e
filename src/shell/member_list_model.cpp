/*
 * Keeps the member lines and their path marks in two parallel vectors of equal length, and keeps
 * the selected index on the same line as lines come and go. Each change is reported through
 * ViewChanges only after the state is updated, so a listener reading the model from its handler
 * already sees the new state. The two free functions split a line into its alias and its picture
 * suffix.
 */
#include "shell/member_list_model.h"

#include <utility>

namespace corvane {

// Clamps the index, so index 9 on 4 lines inserts at 4. The report is built before line is moved
// from; paths_ grows first and is undone if the lines_ insert throws, so the vectors never differ
// in length.
void MemberListModel::Insert(std::size_t index, std::string line, PathMark path) {
  if (index > lines_.size()) index = lines_.size();
  const std::string report = "insert " + std::to_string(index) + " " + line;
  paths_.insert(paths_.begin() + static_cast<std::ptrdiff_t>(index), path);
  try {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
  } catch (...) {
    paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(index));
    throw;
  }
  // A selection at or after the new line moves down with it: selected 2, insert at 2, selected
  // becomes 3. A selection of -1 is never moved.
  if (selected_ >= static_cast<int>(index)) ++selected_;
  Report(report);
}

void MemberListModel::Set(std::size_t index, std::string line) {
  // An unchanged line sends no report, so listeners see only real changes.
  if (index >= lines_.size() || lines_[index] == line) return;
  lines_[index] = std::move(line);
  Report("set " + std::to_string(index) + " " + lines_[index]);
}

void MemberListModel::SetPath(std::size_t index, PathMark path) {
  if (index >= paths_.size() || paths_[index] == path) return;
  paths_[index] = path;
  changes_.Report("MemberPath",
                  std::to_string(index) + " " + std::string(PathStateWord(path.state)));
}

PathMark MemberListModel::Path(std::size_t index) const {
  return index < paths_.size() ? paths_[index] : PathMark{};
}

void MemberListModel::Remove(std::size_t index) {
  if (index >= lines_.size()) return;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(index));
  // Removing the selected line clears the selection; removing one above it shifts it up: selected
  // 4, remove 1, selected becomes 3.
  if (selected_ == static_cast<int>(index)) {
    selected_ = -1;
  } else if (selected_ > static_cast<int>(index)) {
    --selected_;
  }
  Report("remove " + std::to_string(index));
}

void MemberListModel::Clear() {
  // An empty list reports nothing.
  if (lines_.empty()) return;
  lines_.clear();
  paths_.clear();
  selected_ = -1;
  Report("clear");
}

void MemberListModel::SetSelected(int index) {
  // Any out-of-range index, including Qt's -1 for no current row, becomes -1.
  selected_ = index >= 0 && index < static_cast<int>(lines_.size()) ? index : -1;
}

std::string_view MemberLineAlias(std::string_view line) {
  return line.substr(0, line.find(';'));
}

int MemberLinePicture(std::string_view line) {
  const auto semicolon = line.find(';');
  if (semicolon == std::string_view::npos) return 0;
  const std::string_view suffix = line.substr(semicolon + 1);
  // Only an exact "1" or "2" after the first ';' counts: "bob;12" and "bob;" both give 0.
  if (suffix == "1") return 1;
  if (suffix == "2") return 2;
  return 0;
}

}  // namespace corvane
