#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {

// The type byte at offset 0 of every 208-byte datagram. Values 1, 3 and 11 are not used.
enum class TDatagramType : std::uint8_t {
  dgRegister = 0,
  dgAnnounce = 2,
  dgLeave = 4,
  dgVoice = 5,
  dgAlive = 6,
  dgChannelName = 7,
  dgPrivateChannel = 8,
  dgWrongVersion = 9,
  dgText = 10,
  dgProbe = 12,
  dgProfileRequest = 13,
};

inline constexpr std::size_t kDatagramSize = 208;
inline constexpr std::size_t kProfileDatagramSize = 20232;
inline constexpr std::size_t kChannelEntrySize = 80;

// A 208-byte datagram as it goes on the wire, in either layout.
using TDatagram = std::array<std::uint8_t, kDatagramSize>;

// The protocol version every datagram to the server's control port carries.
inline constexpr std::string_view kProtocolVersion = "1.3";

// Sent to a newly announced peer to open a path through address translators; every
// receiver ignores it by its size.
inline constexpr std::array<std::uint8_t, 3> kAckOpener = {'A', 'C', 'K'};

inline constexpr std::uint16_t kServerControlPort = 7733;
inline constexpr std::uint16_t kServerProbePort = 7732;
inline constexpr std::uint16_t kClientControlPort = 1200;

// Room of the peer layout's length fields: GSM bytes behind the three marker bytes, and
// payload bytes from offset 60 to the end of the record.
inline constexpr std::int32_t kMaxVoiceLength = 145;
inline constexpr std::int32_t kMaxPayloadLength = 148;
inline constexpr std::int32_t kMaxPhotoSize = 20000;

}  // namespace corvane
