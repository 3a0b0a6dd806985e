#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace corvane {

// One stored value: text, or a 32-bit signed integer. The kind matters when a value is read
// back as another kind and when an integer is written over an existing value.
using StoredValue = std::variant<std::string, std::int32_t>;

// The per-user settings store: named sections of named values. The store is read at Open and
// written at Close; nothing is cached between two Open/Close sessions.
//
// The six typed operations carry the kind rules shared by every implementation:
// - ReadString gives text as stored and an integer as its decimal text.
// - ReadInteger gives an integer as stored and parses text as decimal; text that is not a
//   32-bit decimal number gives the default.
// - ReadBool reads an integer (default 1 or 0) and is true when it is not 0.
// - WriteInteger stores an integer, or its decimal text when the value already exists as text.
// - WriteBool always stores the text "1" or "0".
// A missing value reads as the default. A write returns false when it cannot be made.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // Starts a session. False when the stored data cannot be read: every read then gives its
  // default, and the store is not replaced at Close.
  virtual bool Open() = 0;
  // Ends the session and writes what changed. False when that write failed; the stored data
  // is then as it was before.
  virtual bool Close() = 0;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t default_value) const;
  bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;

  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);

 protected:
  virtual std::optional<StoredValue> Find(std::string_view section, std::string_view key) const = 0;
  virtual bool Put(std::string_view section, std::string_view key, StoredValue value) = 0;
};

// Parses the whole of `text` as a decimal 32-bit integer with an optional leading '-' or '+'.
std::optional<std::int32_t> ParseDecimal(std::string_view text);

}  // namespace corvane
