#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/channel_entry.h"

namespace corvane {

// Keys the channel cipher on every channel whose row is not enciphered.
inline constexpr std::string_view kDefaultPassPhrase = "R8W5174.LanternFields(63918-47";
inline constexpr std::string_view kNoConnection = "No Connection";

enum class TDirection { Next, Previous };

// The channel table: rows 1 to 999, the current channel (0 before the first switch) and
// whether the current channel is enciphered. One per client.
class TChannelControl {
 public:
  static constexpr std::int32_t kFirstChannel = 1;
  static constexpr std::int32_t kLastPublicChannel = 100;
  static constexpr std::int32_t kFirstPrivateChannel = 101;
  static constexpr std::int32_t kLastChannel = 999;

  std::int32_t Current = 0;
  bool EncryptedMode = false;

  static bool Valid(std::int32_t n) { return n >= kFirstChannel && n <= kLastChannel; }
  // Row n, 1 to 999; the caller checks Valid first.
  TChannelEntry& Row(std::int32_t n) { return rows_.at(static_cast<std::size_t>(n - 1)); }
  const TChannelEntry& Row(std::int32_t n) const {
    return rows_.at(static_cast<std::size_t>(n - 1));
  }

  // Start values: every row numbered, unselectable, "No Connection", plain; rows 1 to 20
  // selectable unless only private channels are wanted. Code, Key and NameKnown stay.
  void InitChannelTable(bool private_only);
  // The pass phrase that keys the channel cipher on channel n: its row's Key when the row is
  // enciphered, else the default pass phrase (also for n outside 1 to 999).
  std::string_view CipherPhrase(std::int32_t n) const {
    return Valid(n) && Row(n).Encrypted ? Row(n).Key.view() : kDefaultPassPhrase;
  }
  // The registration reply: rows 11 to 100 named "No Connection", selectable unless only
  // private channels are wanted.
  void OpenPublicRows(bool private_only);
  // A channel name or private channel reply: State and Name from the entry, NameKnown set.
  // False (nothing changed) for a number outside 1 to 999.
  bool ApplyNameReply(const TChannelEntry& entry);
  // After the configuration dialog: rows 101 to 999 unselectable with an empty name.
  void ClosePrivateRows();

 private:
  std::array<TChannelEntry, kLastChannel> rows_{};
};

// One pass of the channel search: the first selectable row after `from` in `direction`,
// wrapping from 999 to 1 (or 1 to 999), `from` itself last. Empty when no row is selectable.
std::optional<std::int32_t> FindSelectable(const TChannelControl& table, std::int32_t from,
                                           TDirection direction);

}  // namespace corvane
