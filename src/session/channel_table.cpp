/*
 * Sets up and updates the client's table of channel rows and walks it for the next selectable one.
 * InitChannelTable and OpenPublicRows set start states, ApplyNameReply takes server replies,
 * ClosePrivateRows closes rows 101 to 999, and FindSelectable reads nothing but State.
 */
#include "session/channel_table.h"

namespace corvane {

void TChannelControl::InitChannelTable(bool private_only) {
  for (std::int32_t n = kFirstChannel; n <= kLastChannel; ++n) {
    TChannelEntry& row = Row(n);
    row.Number = n;
    // State is the flag FindSelectable reads: with private_only every row starts closed.
    row.State = n <= 20 && !private_only;
    row.Name = kNoConnection;
    row.Encrypted = false;
  }
}

void TChannelControl::OpenPublicRows(bool private_only) {
  for (std::int32_t n = 11; n <= kLastPublicChannel; ++n) {
    Row(n).Name = kNoConnection;
    Row(n).State = !private_only;
  }
}

bool TChannelControl::ApplyNameReply(const TChannelEntry& entry) {
  if (!Valid(entry.Number)) return false;
  TChannelEntry& row = Row(entry.Number);
  row.State = entry.State;
  row.Name = entry.Name;
  row.NameKnown = true;
  return true;
}

void TChannelControl::ClosePrivateRows() {
  for (std::int32_t n = kFirstPrivateChannel; n <= kLastChannel; ++n) {
    Row(n).State = false;
    Row(n).Name = "";
  }
}

std::optional<std::int32_t> FindSelectable(const TChannelControl& table, std::int32_t from,
                                           TDirection direction) {
  constexpr std::int32_t kFirstChannel = TChannelControl::kFirstChannel;
  constexpr std::int32_t kLastChannel = TChannelControl::kLastChannel;
  std::int32_t b = from;
  // kLastChannel steps visit all 999 rows once and end on `from` itself; e.g. from 999 going Next
  // visits 1 first and 999 last, and from 0 (no channel yet) visits 1 to 999.
  for (std::int32_t step = 0; step < kLastChannel; ++step) {
    if (direction == TDirection::Next) {
      b = b + 1 > kLastChannel ? kFirstChannel : b + 1;
    } else {
      b = b - 1 < kFirstChannel ? kLastChannel : b - 1;
    }
    if (table.Row(b).State) return b;
  }
  return std::nullopt;
}

}  // namespace corvane
