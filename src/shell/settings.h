#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/sys_record.h"
#include "features/lb_des.h"
#include "platform/store/environment.h"
#include "platform/store/settings_store.h"

namespace corvane {

// Key of the settings cipher, which protects the stored private channel codes and keys.
inline constexpr std::string_view kSettingsPassPhrase = "K9P40718352Lantern creek";

// Loads the settings fields of a TSysRecord from one section of the settings store and saves
// them back. The store is opened and closed within each operation. The six private channel
// values are stored protected by the settings cipher (Base64 cipher text); a store whose
// "Encrypt" flag is not set holds them in plain text, which is read as it is and protected by
// the next save.
//
// A stored channel value that does not unprotect (edited or damaged text) loads as empty and
// is remembered: until a new value is set for it, every save writes the stored text back
// unchanged instead of replacing it.
class Settings {
 public:
  Settings(TSysRecord& sys, SettingsStore& store, std::string section, EnvLookup env);

  // Runs at the end of LoadSettings, to show the loaded values (the alias label, the hints of
  // the main window buttons, the profile photo box). Errors are the hook's own to handle.
  void SetRefreshHook(std::function<void()> hook) { refresh_ = std::move(hook); }

  // Fills the settings fields from the store, each missing or unreadable value with its
  // default, texts cut to their field's width. Also finds AppDataFolder anew.
  void LoadSettings();
  // Writes the settings fields. Stops at the first write that fails and returns false; the
  // values not yet written keep their stored state. After a load that could not open the
  // store (a file that exists but cannot be read), it writes nothing and returns false: the
  // defaults that load gave must not replace what the store holds.
  bool SaveSettings();

  std::string ProfilePhotoFile() const;
  const std::string& section() const { return section_; }

 private:
  static constexpr std::size_t kProtectedCount = 6;

  std::optional<std::string> Unprotect(const std::string& stored) const;
  bool WriteProtected();

  TSysRecord& sys_;
  SettingsStore& store_;
  std::string section_;
  EnvLookup env_;
  TLbDES cipher_;
  std::function<void()> refresh_;
  // The stored text of each channel value that did not unprotect at the last load.
  std::array<std::optional<std::string>, kProtectedCount> unreadable_;
  bool load_failed_ = false;  // the last load could not open the store
};

}  // namespace corvane
