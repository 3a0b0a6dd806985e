/*
 * Maps each settings field of a TSysRecord to a key in one store section, with a default on load
 * and one chained write on save. The six channel fields are reached through a table of member
 * pointers, so load and save handle them in one loop with the settings cipher. LoadSettings sets
 * the cipher key and opens the store before reading, and records whether the open failed;
 * SaveSettings writes nothing after such a load. Channel values that fail to unprotect stay in
 * unreadable_ from one load through later saves.
 */
#include "shell/settings.h"

#include <exception>
#include <utility>

#include "shell/app_data.h"

namespace corvane {
namespace {

// Pairs a store key with the TSysRecord member it fills, so both loops reach the field as
// sys_.*field.
struct ProtectedField {
  const char* key;
  std::string TSysRecord::*field;
};

// The order here fixes each field's index into unreadable_; the static_assert in LoadSettings ties
// the count to kProtectedCount.
constexpr std::array<ProtectedField, 6> kProtectedFields = {{
    {"ChannelKey001", &TSysRecord::ChannelKey001},
    {"ChannelKey002", &TSysRecord::ChannelKey002},
    {"ChannelKey003", &TSysRecord::ChannelKey003},
    {"ChannelEnc001", &TSysRecord::ChannelEnc001},
    {"ChannelEnc002", &TSysRecord::ChannelEnc002},
    {"ChannelEnc003", &TSysRecord::ChannelEnc003},
}};

}  // namespace

Settings::Settings(TSysRecord& sys, SettingsStore& store, std::string section, EnvLookup env)
    : sys_(sys), store_(store), section_(std::move(section)), env_(std::move(env)) {}

std::string Settings::ProfilePhotoFile() const {
  return corvane::ProfilePhotoFile(sys_.AppDataFolder);
}

// Any exception from DecipherText counts as unreadable, so one bad value never aborts the whole
// load.
std::optional<std::string> Settings::Unprotect(const std::string& stored) const {
  std::string plain;
  try {
    plain = cipher_.DecipherText(stored);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Cipher text from another key or with edited characters may still decipher to something;
  // only text that is exactly what protecting the result gives is taken as read.
  if (cipher_.EncipherText(plain) != stored) return std::nullopt;
  return plain;
}

void Settings::LoadSettings() {
  static_assert(kProtectedFields.size() == kProtectedCount);
  // AppDataFolder is found anew from env_ on each load, before the store is read.
  sys_.AppDataFolder = AppDataFolder(env_);
  // The key is set on every load and save, before any value is deciphered or enciphered.
  cipher_.SetKeyFromPhrase(kSettingsPassPhrase);
  // A failed open does not stop the load: the reads below fill the defaults, and load_failed_
  // later keeps SaveSettings from writing them over the store.
  load_failed_ = !store_.Open();

  const std::string_view s = section_;
  sys_.Encrypt = store_.ReadBool(s, "Encrypt", false);
  sys_.UserName = store_.ReadString(s, "UserName", "No Name");
  sys_.Left = store_.ReadInteger(s, "Left", 10);
  sys_.Top = store_.ReadInteger(s, "Top", 10);
  sys_.PlaySounds = store_.ReadBool(s, "PlaySounds", true);
  sys_.FirewallMsg = store_.ReadBool(s, "FirewallMsg", true);
  sys_.ShowHints = store_.ReadBool(s, "ShowHints", true);
  sys_.PrivateOnly = store_.ReadBool(s, "PrivateOnly", false);
  sys_.FirstName = store_.ReadString(s, "FirstName", "");
  sys_.LastName = store_.ReadString(s, "LastName", "");
  sys_.Country = store_.ReadString(s, "Country", "");
  sys_.Gender = store_.ReadString(s, "Gender", "");
  sys_.Caption = store_.ReadString(s, "Caption", "");
  sys_.RadioLinkActive = store_.ReadBool(s, "RadioLinkActive", false);
  sys_.RadioLinkChannel = store_.ReadInteger(s, "RadioLinkChannel", 0);

  for (std::size_t i = 0; i < kProtectedCount; ++i) {
    std::string text = store_.ReadString(s, kProtectedFields[i].key, "");
    // Clearing first drops what an earlier load remembered, so only this load's unreadable values
    // survive.
    unreadable_[i].reset();
    // Without the Encrypt flag the stored text is plain and taken as it is; an empty value needs
    // no unprotecting.
    if (sys_.Encrypt && !text.empty()) {
      if (auto plain = Unprotect(text)) {
        text = std::move(*plain);
      } else {
        // E.g. an edited ChannelKey002 loads as an empty sys_.ChannelKey002 while unreadable_[1]
        // keeps the stored text for WriteProtected.
        unreadable_[i] = std::move(text);
        text.clear();
      }
    }
    sys_.*kProtectedFields[i].field = std::move(text);
  }
  sys_.ServerHost = store_.ReadString(s, "ServerHost", kDefaultServerHost);
  sys_.RadioLinkPort = store_.ReadString(s, "RadioLinkPort", kDefaultRadioLinkPort);
  sys_.LowLatency = store_.ReadBool(s, "LowLatency", false);
  sys_.FlagBaseUrl = store_.ReadString(s, "FlagBaseUrl", "");
  sys_.RadioLinkTimeout = store_.ReadInteger(s, "RadioLinkTimeout", kDefaultRadioLinkTimeout);
  // Only 0 turns the time-out off; a negative value is no setting anyone meant.
  if (sys_.RadioLinkTimeout < 0) sys_.RadioLinkTimeout = kDefaultRadioLinkTimeout;
  sys_.PttSwitchPort = store_.ReadString(s, "PttSwitchPort", "");
  store_.Close();

  // The hook runs after Close, with every field already filled.
  if (refresh_) refresh_();
}

bool Settings::WriteProtected() {
  for (std::size_t i = 0; i < kProtectedCount; ++i) {
    const std::string& value = sys_.*kProtectedFields[i].field;
    // E.g. with unreadable_[0] set and ChannelKey001 still empty, the old stored text is written
    // back; once ChannelKey001 holds a value, that value is enciphered instead.
    const bool keep_stored = unreadable_[i] && value.empty();
    const std::string text = keep_stored ? *unreadable_[i] : cipher_.EncipherText(value);
    if (!store_.WriteString(section_, kProtectedFields[i].key, text)) return false;
    // The memory is dropped only after its replacement was written, so a failed save keeps the
    // stored text for the next try.
    if (!keep_stored) unreadable_[i].reset();
  }
  return true;
}

bool Settings::SaveSettings() {
  // load_failed_ stays set until a later LoadSettings opens the store.
  if (load_failed_) return false;
  cipher_.SetKeyFromPhrase(kSettingsPassPhrase);
  if (!store_.Open()) {
    store_.Close();
    return false;
  }

  const std::string_view s = section_;
  // Encrypt is written true because WriteProtected, in the middle of the chain, enciphers every
  // channel value or writes its stored cipher text back; the && chain stops at the first failed
  // write.
  const bool written = store_.WriteBool(s, "Encrypt", true) &&
                       store_.WriteString(s, "UserName", sys_.UserName.view()) &&
                       store_.WriteInteger(s, "Left", sys_.Left) &&
                       store_.WriteInteger(s, "Top", sys_.Top) &&
                       store_.WriteBool(s, "PlaySounds", sys_.PlaySounds) &&
                       store_.WriteBool(s, "FirewallMsg", sys_.FirewallMsg) &&
                       store_.WriteBool(s, "ShowHints", sys_.ShowHints) &&
                       store_.WriteBool(s, "PrivateOnly", sys_.PrivateOnly) && WriteProtected() &&
                       store_.WriteString(s, "FirstName", sys_.FirstName.view()) &&
                       store_.WriteString(s, "LastName", sys_.LastName.view()) &&
                       store_.WriteString(s, "Country", sys_.Country.view()) &&
                       store_.WriteString(s, "Gender", sys_.Gender.view()) &&
                       store_.WriteString(s, "Caption", sys_.Caption.view()) &&
                       store_.WriteBool(s, "RadioLinkActive", sys_.RadioLinkActive) &&
                       store_.WriteInteger(s, "RadioLinkChannel", sys_.RadioLinkChannel) &&
                       store_.WriteString(s, "ServerHost", sys_.ServerHost) &&
                       store_.WriteString(s, "RadioLinkPort", sys_.RadioLinkPort) &&
                       store_.WriteBool(s, "LowLatency", sys_.LowLatency) &&
                       store_.WriteString(s, "FlagBaseUrl", sys_.FlagBaseUrl) &&
                       store_.WriteInteger(s, "RadioLinkTimeout", sys_.RadioLinkTimeout) &&
                       store_.WriteString(s, "PttSwitchPort", sys_.PttSwitchPort);
  // Close runs even after a failed write, and its own result also decides success.
  const bool closed = store_.Close();
  return written && closed;
}

}  // namespace corvane
