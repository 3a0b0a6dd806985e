#pragma once

#include <functional>
#include <string_view>

namespace corvane {

// The one hook through which every view-state model reports a change: what changed (the
// name of the control, e.g. "MemberList" or "VOXLed") and its new value as text. Windows
// redraw from the models; corvane-headless prints one line per report; tests keep them.
class ViewChanges {
 public:
  using Listener = std::function<void(std::string_view what, std::string_view value)>;

  void SetListener(Listener listener) { listener_ = std::move(listener); }
  void Report(std::string_view what, std::string_view value) const {
    if (listener_) listener_(what, value);
  }

 private:
  Listener listener_;
};

}  // namespace corvane
