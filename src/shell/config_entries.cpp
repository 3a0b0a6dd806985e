/*
 * Converts between the settings record and the dialog's entries. ConfigEntriesOf copies the text
 * fields out with str(), the flags and the three code and key slots as they are, and the radio
 * channel as decimal text. ApplyConfigEntries writes them back, trimming names, codes and keys
 * with Trimmed and parsing the channel with DecimalOrZero. EncipheredCode looks only at a code's
 * first letter.
 */
#include "shell/config_entries.h"

#include <charconv>
#include <string_view>

namespace corvane {
namespace {

// Without the blanks and control characters at either end.
std::string Trimmed(std::string_view text) {
  // Every byte up to the blank counts, read unsigned so 8-bit letters above 127 are kept: a tab
  // and blanks before "ab" and a newline after it leave "ab".
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// One leading plus is dropped and the rest must be a whole decimal int32: "+42" gives 42 and "-3"
// gives -3, while " 5", "12x", "+" and a number past the int32 range all give 0.
std::int32_t DecimalOrZero(std::string_view text) {
  std::int32_t value = 0;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

}  // namespace

ConfigEntries ConfigEntriesOf(const TSysRecord& sys) {
  return {.user_name = sys.UserName.str(),
          .first_name = sys.FirstName.str(),
          .last_name = sys.LastName.str(),
          .country = sys.Country.str(),
          .gender = sys.Gender.str(),
          .caption = sys.Caption.str(),
          .play_sounds = sys.PlaySounds,
          .show_hints = sys.ShowHints,
          .low_latency = sys.LowLatency,
          .codes = {sys.ChannelKey001, sys.ChannelKey002, sys.ChannelKey003},
          .pass_phrases = {sys.ChannelEnc001, sys.ChannelEnc002, sys.ChannelEnc003},
          .radio_link_active = sys.RadioLinkActive,
          .radio_channel = std::to_string(sys.RadioLinkChannel)};
}

void ApplyConfigEntries(const ConfigEntries& entries, TSysRecord& sys) {
  // ShortString fields cut what is copied in to their width.
  sys.UserName = entries.user_name;
  sys.ChannelKey001 = Trimmed(entries.codes[0]);
  sys.ChannelKey002 = Trimmed(entries.codes[1]);
  sys.ChannelKey003 = Trimmed(entries.codes[2]);
  sys.ChannelEnc001 = Trimmed(entries.pass_phrases[0]);
  sys.ChannelEnc002 = Trimmed(entries.pass_phrases[1]);
  sys.ChannelEnc003 = Trimmed(entries.pass_phrases[2]);
  sys.ShowHints = entries.show_hints;
  sys.PlaySounds = entries.play_sounds;
  sys.LowLatency = entries.low_latency;
  sys.FirstName = Trimmed(entries.first_name);
  sys.LastName = Trimmed(entries.last_name);
  sys.Country = entries.country;
  sys.Gender = entries.gender;
  sys.Caption = entries.caption;
  sys.RadioLinkActive = entries.radio_link_active;
  sys.RadioLinkChannel = DecimalOrZero(entries.radio_channel);
}

// Case matters, so "e7" is not enciphered; an empty code is not either.
bool EncipheredCode(const std::string& code) {
  return code.starts_with('E');
}

}  // namespace corvane
