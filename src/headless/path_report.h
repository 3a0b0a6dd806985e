#pragma once

#include <functional>
#include <string_view>

#include "shell/member_list_model.h"

namespace corvane {

// Prints the path of each peer when it joins the member list and each time it changes, as
// "Path" "<alias>: <state> since <seconds>", the seconds on the clock of the other lines.
class PathReport {
 public:
  using Print = std::function<void(std::string_view what, std::string_view value)>;

  // `members` must outlive the report.
  PathReport(const MemberListModel& members, Print print);

  // A report of the view state: "MemberList" insertions and "MemberPath" changes print.
  void OnViewChange(std::string_view what, std::string_view value);

 private:
  const MemberListModel& members_;
  Print print_;
};

}  // namespace corvane
