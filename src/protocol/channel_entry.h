#pragma once

#include <cstdint>
#include <span>

#include "protocol/datagram_type.h"
#include "protocol/short_string.h"

namespace corvane {

// One row of the channel table, and the 80-byte Entry field of the channel datagrams.
// Encrypted, Key and NameKnown are the client's own table state: they never go on the
// wire (written as zero) and are never taken from it.
struct TChannelEntry {
  std::int32_t Number = 0;  // 1 to 999
  bool State = false;       // the channel may be selected
  ShortString<25> Name{};
  ShortString<10> Code{};  // private channel code
  bool Encrypted = false;
  ShortString<32> Key{};  // pass phrase of the channel cipher
  bool NameKnown = false;

  friend bool operator==(const TChannelEntry&, const TChannelEntry&) = default;
};

// Wire form: Number at 0 (int32), State at 4, Name at 5 (26 bytes), Code at 31 (11 bytes);
// bytes 42 to 79 are zero.
void WriteChannelEntry(const TChannelEntry& entry, std::span<std::uint8_t, kChannelEntrySize> out);
TChannelEntry ReadChannelEntry(std::span<const std::uint8_t, kChannelEntrySize> in);

}  // namespace corvane
