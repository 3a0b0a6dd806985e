/*
 * Keeps settings for tests in a map keyed by (section, key). Open can be made to fail a set number
 * of times. While the last open failed, Find reads nothing, but Get still shows the map. Put
 * counts down an optional write budget. Open and Close only set flags, so reads and writes work
 * outside a session as well.
 */
#include "platform/store/memory_settings_store.h"

namespace corvane {

bool MemorySettingsStore::Open() {
  // Each failing open uses up one of the count. After FailOpens(2), two opens return false and the
  // third succeeds and clears unreadable_.
  unreadable_ = failing_opens_ > 0;
  if (unreadable_) {
    --failing_opens_;
    return false;
  }
  open_ = true;
  ++sessions_;
  return true;
}

bool MemorySettingsStore::Close() {
  open_ = false;
  return true;
}

void MemorySettingsStore::PutText(std::string_view section, std::string_view key,
                                  std::string_view text) {
  // The test setters skip the write budget and the unreadable state.
  values_[{std::string(section), std::string(key)}] = std::string(text);
}

void MemorySettingsStore::PutInteger(std::string_view section, std::string_view key,
                                     std::int32_t value) {
  values_[{std::string(section), std::string(key)}] = value;
}

void MemorySettingsStore::Remove(std::string_view section, std::string_view key) {
  values_.erase({std::string(section), std::string(key)});
}

std::optional<StoredValue> MemorySettingsStore::Find(std::string_view section,
                                                     std::string_view key) const {
  if (unreadable_) return std::nullopt;
  return Get(section, key);
}

std::optional<StoredValue> MemorySettingsStore::Get(std::string_view section,
                                                    std::string_view key) const {
  const auto it = values_.find(Name{section, key});
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool MemorySettingsStore::Put(std::string_view section, std::string_view key, StoredValue value) {
  // With no budget set, writes always succeed. After FailWritesAfter(1), the first Put succeeds
  // and every later one returns false.
  if (writes_left_) {
    if (*writes_left_ == 0) return false;
    --*writes_left_;
  }
  values_[{std::string(section), std::string(key)}] = std::move(value);
  return true;
}

}  // namespace corvane
