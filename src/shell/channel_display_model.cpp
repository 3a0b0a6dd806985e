/*
 * Holds the main window's channel display values and reports each through ViewChanges only when a
 * setter really changes it, so repeated sets stay silent.
 */
#include "shell/channel_display_model.h"

#include <utility>

namespace corvane {

std::string PadChannelNumber(std::int32_t number) {
  std::string text = std::to_string(number);
  // Numbers shorter than three characters get leading blanks: 7 becomes "  7", 42 becomes " 42",
  // and 1234 keeps its four characters.
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

void ChannelDisplayModel::SetNumber(std::int32_t number) {
  std::string text = PadChannelNumber(number);
  // Compared after padding, so the stored text and the report both carry the padded form.
  if (text == number_text_) return;
  number_text_ = std::move(text);
  changes_.Report("ChannelNumber", number_text_);
}

void ChannelDisplayModel::SetName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  changes_.Report("ChannelName", name_);
}

void ChannelDisplayModel::SetLocked(bool locked) {
  if (locked == locked_) return;
  locked_ = locked;
  changes_.Report("ChannelLock", locked ? "on" : "off");
}

void ChannelDisplayModel::SetFingerprint(std::string fingerprint) {
  if (fingerprint == fingerprint_) return;
  fingerprint_ = std::move(fingerprint);
  changes_.Report("ChannelFingerprint", fingerprint_);
}

void ChannelDisplayModel::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  changes_.Report("ChannelEnabled", enabled ? "on" : "off");
}

}  // namespace corvane
