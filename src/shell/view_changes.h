#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace corvane {

// The one hook through which every view-state model reports a change: what changed (the
// name of the control, e.g. "MemberList" or "VOXLed") and its new value as text. Windows
// redraw from the models; corvane-headless prints one line per report; tests keep them.
// Several listeners may listen (the windows and a trace); each hears every report in the
// order they were added.
class ViewChanges {
 public:
  using Listener = std::function<void(std::string_view what, std::string_view value)>;

  // Replaces every listener with this one.
  void SetListener(Listener listener) {
    listeners_.clear();
    AddListener(std::move(listener));
  }
  // Returns a number that RemoveListener takes back.
  int AddListener(Listener listener) {
    if (listener) listeners_.push_back({++last_id_, std::move(listener)});
    return last_id_;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& entry) { return entry.id == id; });
  }
  void Report(std::string_view what, std::string_view value) const {
    for (const Entry& entry : listeners_) entry.listener(what, value);
  }

 private:
  struct Entry {
    int id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  int last_id_ = 0;
};

}  // namespace corvane
