/*
 * Show always reports; Rest reports only once after a Show, so repeated Rest calls stay silent.
 */
#include "shell/status_line_model.h"

#include <utility>

namespace corvane {

void StatusLineModel::Show(std::string text) {
  text_ = std::move(text);
  fresh_ = true;
  changes_.Report("Status", text_);
}

void StatusLineModel::Rest() {
  if (!fresh_) return;
  fresh_ = false;
  text_.clear();
  changes_.Report("StatusIdle", "");
}

}  // namespace corvane
