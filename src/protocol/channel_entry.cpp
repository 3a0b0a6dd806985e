/*
 * Converts a channel table row to and from its 80-byte wire field, carrying only Number, State,
 * Name and Code.
 */
#include "protocol/channel_entry.h"

#include <algorithm>

#include "protocol/le_bytes.h"

namespace corvane {

void WriteChannelEntry(const TChannelEntry& entry, std::span<std::uint8_t, kChannelEntrySize> out) {
  // Zero-fills first, so the tail and the local-only fields go out as zero.
  std::ranges::fill(out, std::uint8_t{0});
  WriteInt32Le(entry.Number, out.subspan<0, 4>());
  out[4] = FlagByte(entry.State);
  entry.Name.WriteTo(out.subspan<5, 26>());
  entry.Code.WriteTo(out.subspan<31, 11>());
}

TChannelEntry ReadChannelEntry(std::span<const std::uint8_t, kChannelEntrySize> in) {
  // Encrypted, Key and NameKnown keep their defaults, since they are never read.
  TChannelEntry entry;
  entry.Number = ReadInt32Le(in.subspan<0, 4>());
  entry.State = ReadFlag(in[4]);
  entry.Name = ShortString<25>::ReadFrom(in.subspan<5, 26>());
  entry.Code = ShortString<10>::ReadFrom(in.subspan<31, 11>());
  return entry;
}

}  // namespace corvane
