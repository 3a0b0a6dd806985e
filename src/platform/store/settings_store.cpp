/*
 * Applies the kind rules from the header on top of each store's Find and Put. Reads convert
 * between text and integer, and writes choose the kind to store.
 */
#include "platform/store/settings_store.h"

#include <charconv>

namespace corvane {

// std::from_chars does not accept a leading '+', so it is stripped here. "+-5" is rejected so that
// a sign is not doubled.
std::optional<std::int32_t> ParseDecimal(std::string_view text) {
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Trailing characters ("12a"), an empty string, leading spaces and values outside 32 bits
  // ("2147483648") all give nullopt.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view key,
                                      std::string_view default_value) const {
  const auto value = Find(section, key);
  if (!value) return std::string(default_value);
  if (const auto* text = std::get_if<std::string>(&*value)) return *text;
  // An integer -7 reads as the text "-7".
  return std::to_string(std::get<std::int32_t>(*value));
}

std::int32_t SettingsStore::ReadInteger(std::string_view section, std::string_view key,
                                        std::int32_t default_value) const {
  const auto value = Find(section, key);
  if (!value) return default_value;
  if (const auto* integer = std::get_if<std::int32_t>(&*value)) return *integer;
  // Text that does not parse falls back to the caller's default, not to 0.
  return ParseDecimal(std::get<std::string>(*value)).value_or(default_value);
}

bool SettingsStore::ReadBool(std::string_view section, std::string_view key,
                             bool default_value) const {
  // The default becomes 1 or 0. Stored text "2" reads true, "0" reads false, and "abc" reads as
  // the default.
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

bool SettingsStore::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) {
  return Put(section, key, std::string(value));
}

bool SettingsStore::WriteInteger(std::string_view section, std::string_view key,
                                 std::int32_t value) {
  const auto existing = Find(section, key);
  // If "5" is stored as text, WriteInteger(7) stores the text "7", so the value keeps its kind.
  if (existing && std::holds_alternative<std::string>(*existing)) {
    return Put(section, key, std::to_string(value));
  }
  return Put(section, key, value);
}

bool SettingsStore::WriteBool(std::string_view section, std::string_view key, bool value) {
  // Always stored as text, whatever kind the existing value has.
  return Put(section, key, std::string(value ? "1" : "0"));
}

}  // namespace corvane
