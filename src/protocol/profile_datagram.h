#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/datagram_type.h"
#include "protocol/short_string.h"

namespace corvane {

// A user's profile as one peer sends it to another: the 20232-byte datagram recognised by
// its size alone (it has no type byte).
struct TProfileDatagram {
  ShortString<15> UserName{};
  ShortString<20> FirstName{};
  ShortString<30> LastName{};
  ShortString<50> Country{};
  ShortString<6> Gender{};
  ShortString<100> Caption{};
  std::vector<std::uint8_t> Photo{};  // JPEG file image, 0 to 20000 bytes

  friend bool operator==(const TProfileDatagram&, const TProfileDatagram&) = default;
};

using TProfileBytes = std::vector<std::uint8_t>;

// The 20232 wire bytes, zero-filled behind the photo. Empty when the photo does not fit
// its 20000 bytes of room: a cut JPEG image would be damaged, so nothing is sent.
std::optional<TProfileBytes> EncodeProfileDatagram(const TProfileDatagram& profile);

// Reads the text fields with the clipping rule and PhotoSize bytes of photo. Empty (the
// datagram is void) when PhotoSize is negative or above 20000.
std::optional<TProfileDatagram> DecodeProfileDatagram(
    std::span<const std::uint8_t, kProfileDatagramSize> bytes);

}  // namespace corvane
