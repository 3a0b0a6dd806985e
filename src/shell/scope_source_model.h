#pragma once

#include "shell/view_changes.h"

namespace corvane {

// Whether the microphone's level display shows the capture tap: on while the transmit path
// sends the captured buffers, off while it does not. Decided for every captured buffer;
// reports "MicScope" with "on"/"off" only when it changes.
class ScopeSourceModel {
 public:
  explicit ScopeSourceModel(const ViewChanges& changes) : changes_(changes) {}

  bool On() const { return on_; }
  void Set(bool on) {
    if (on == on_) return;
    on_ = on;
    changes_.Report("MicScope", on ? "on" : "off");
  }

 private:
  const ViewChanges& changes_;
  bool on_ = false;
};

}  // namespace corvane
