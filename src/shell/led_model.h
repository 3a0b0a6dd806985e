#pragma once

#include <map>
#include <string>
#include <string_view>

#include "shell/view_changes.h"

namespace corvane {

// The LEDs of the main window, by control name: TalkLed, VOXLed, MuteLED, ConfigLED, TXLED,
// RXLED, RadioMicLed. All start dark. Reports the LED's name with "on"/"off" on a change.
class LedModel {
 public:
  explicit LedModel(const ViewChanges& changes) : changes_(changes) {}

  bool Lit(std::string_view name) const;
  void Set(std::string_view name, bool lit);

 private:
  const ViewChanges& changes_;
  std::map<std::string, bool, std::less<>> lit_;
};

}  // namespace corvane
