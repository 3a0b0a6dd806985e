#pragma once

#include <cstdint>
#include <string>

#include "shell/view_changes.h"

namespace corvane {

// The channel number display, the channel name label and the lock picture of the main
// window. Reports "ChannelNumber" (the padded number), "ChannelName", "ChannelLock",
// "ChannelFingerprint" (the channel key's fingerprint, empty on a plain channel) and
// "ChannelEnabled" ("on"/"off") when they change.
class ChannelDisplayModel {
 public:
  explicit ChannelDisplayModel(const ViewChanges& changes) : changes_(changes) {}

  const std::string& NumberText() const { return number_text_; }
  const std::string& Name() const { return name_; }
  bool Locked() const { return locked_; }
  const std::string& Fingerprint() const { return fingerprint_; }
  bool Enabled() const { return enabled_; }

  void SetNumber(std::int32_t number);
  void SetName(std::string name);
  void SetLocked(bool locked);
  void SetFingerprint(std::string fingerprint);
  void SetEnabled(bool enabled);

 private:
  const ViewChanges& changes_;
  std::string number_text_;
  std::string name_;
  bool locked_ = false;
  std::string fingerprint_;
  bool enabled_ = false;
};

// A channel number in decimal, padded on the left with blanks to three characters.
std::string PadChannelNumber(std::int32_t number);

}  // namespace corvane
