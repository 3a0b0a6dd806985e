#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/store/settings_store.h"

namespace corvane {

// A settings store held in memory, for tests. Writes take effect at once, as in a store that
// writes each value through, and the test can hold any value as text or as an integer, make
// writes fail after a number of successful ones, and see whether a session is open.
class MemorySettingsStore : public SettingsStore {
 public:
  bool Open() override;
  bool Close() override;

  bool IsOpen() const { return open_; }
  int sessions() const { return sessions_; }

  void PutText(std::string_view section, std::string_view key, std::string_view text);
  void PutInteger(std::string_view section, std::string_view key, std::int32_t value);
  void Remove(std::string_view section, std::string_view key);
  // What the store holds, whether or not it could be opened.
  std::optional<StoredValue> Get(std::string_view section, std::string_view key) const;

  // After `count` more successful writes, every write fails and changes nothing.
  void FailWritesAfter(int count) { writes_left_ = count; }
  // The next `count` opens fail (as a file that exists but cannot be read): until the next
  // open that succeeds, the store reads as empty.
  void FailOpens(int count) { failing_opens_ = count; }

 protected:
  std::optional<StoredValue> Find(std::string_view section, std::string_view key) const override;
  bool Put(std::string_view section, std::string_view key, StoredValue value) override;

 private:
  using Name = std::pair<std::string, std::string>;
  std::map<Name, StoredValue, std::less<>> values_;
  std::optional<int> writes_left_;
  int failing_opens_ = 0;
  bool unreadable_ = false;  // the last open failed
  bool open_ = false;
  int sessions_ = 0;
};

}  // namespace corvane
