#pragma once

#include <string>

#include "platform/store/environment.h"
#include "platform/store/ini_document.h"
#include "platform/store/settings_store.h"

namespace corvane {

// The settings store as a per-user INI-style file (format in ini_codec.h). Open reads the
// whole file; Close writes it back when a value changed, atomically: the new text goes to a
// temporary file that replaces the old one only once it is complete, so a crash, a kill or a
// full disk leaves either the old file or the new one. A file that holds lines it cannot
// read is first copied unchanged to "<file>.damaged-<UTC yyyyMMdd-HHmmss>" beside it; the new
// file keeps every value it could read. A file that exists but cannot be read is never
// replaced.
class FileSettingsStore : public SettingsStore {
 public:
  explicit FileSettingsStore(std::string path) : path_(std::move(path)) {}

  // $XDG_CONFIG_HOME/corvane/settings.ini (or ~/.config/corvane/settings.ini).
  static std::string DefaultPath(const EnvLookup& env);

  const std::string& path() const { return path_; }

  bool Open() override;
  bool Close() override;

 protected:
  std::optional<StoredValue> Find(std::string_view section, std::string_view key) const override;
  bool Put(std::string_view section, std::string_view key, StoredValue value) override;

 private:
  bool SetDamagedFileAside() const;

  std::string path_;
  IniDocument document_;
  std::string original_;  // the bytes read at Open
  bool readable_ = true;  // false when the file exists but could not be read
  bool changed_ = false;
};

}  // namespace corvane
