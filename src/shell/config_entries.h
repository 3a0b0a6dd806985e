#pragma once

#include <array>
#include <string>

#include "app/sys_record.h"

namespace corvane {

// What the configuration dialog's fields hold, as typed (8-bit text, as the settings hold
// it). The dialog is filled from the settings with ConfigEntriesOf and, when confirmed,
// writes them back with ApplyConfigEntries.
struct ConfigEntries {
  std::string user_name;
  std::string first_name;
  std::string last_name;
  std::string country;
  std::string gender;
  std::string caption;
  bool play_sounds = false;
  bool show_hints = false;
  bool low_latency = false;  // start peers' voice after a pre-roll that follows their jitter
  std::array<std::string, 3> codes;         // private channel codes 1 to 3
  std::array<std::string, 3> pass_phrases;  // their encryption keys
  bool radio_link_active = false;
  std::string radio_channel;  // decimal text
};

// The dialog's fields filled from the settings.
ConfigEntries ConfigEntriesOf(const TSysRecord& sys);

// Copies the fields into the settings: the alias as typed (blanks kept), names, codes and
// keys without leading and trailing blanks, country, gender and caption as typed, each cut to
// its field's width; the radio channel as a decimal number, or 0 when the text is not one.
void ApplyConfigEntries(const ConfigEntries& entries, TSysRecord& sys);

// Whether a private channel code denotes an enciphered channel: it begins with "E".
bool EncipheredCode(const std::string& code);

}  // namespace corvane
