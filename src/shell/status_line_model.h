#pragma once

#include <string>

#include "shell/view_changes.h"

namespace corvane {

// The status line of the main window. A message shown is fresh (drawn in lime) until the
// message timer rests the line (silver, idle text). The timer itself belongs to the session
// timers. Reports "Status" with the text when a message is shown and "StatusIdle" when
// the line rests.
class StatusLineModel {
 public:
  explicit StatusLineModel(const ViewChanges& changes) : changes_(changes) {}

  const std::string& Text() const { return text_; }
  bool Fresh() const { return fresh_; }

  void Show(std::string text);
  void Rest();

 private:
  const ViewChanges& changes_;
  std::string text_;
  bool fresh_ = false;
};

}  // namespace corvane
