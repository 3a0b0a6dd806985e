/*
 * Converts a profile to and from its fixed 20232-byte wire form. Each text field is written in
 * ShortString's length-byte form at a fixed offset, PhotoSize is a little-endian int32 at 228, and
 * the photo bytes follow at 232. Encode refuses a photo that is too large rather than cutting it.
 * Decode refuses a bad PhotoSize before it touches the photo area.
 */
#include "protocol/profile_datagram.h"

#include <algorithm>

#include "protocol/le_bytes.h"

namespace corvane {

// Offsets: zero byte 0, UserName 1, FirstName 17, LastName 38, Country 69, Gender 120,
// Caption 127, PhotoSize 228, Photo 232..20231.

std::optional<TProfileBytes> EncodeProfileDatagram(const TProfileDatagram& p) {
  if (p.Photo.size() > static_cast<std::size_t>(kMaxPhotoSize)) return std::nullopt;
  // The buffer starts zero-filled, so byte 0 and everything after the photo go out as zeros.
  TProfileBytes bytes(kProfileDatagramSize, 0);
  std::span<std::uint8_t, kProfileDatagramSize> out(bytes.data(), kProfileDatagramSize);
  p.UserName.WriteTo(out.subspan<1, 16>());
  p.FirstName.WriteTo(out.subspan<17, 21>());
  p.LastName.WriteTo(out.subspan<38, 31>());
  p.Country.WriteTo(out.subspan<69, 51>());
  p.Gender.WriteTo(out.subspan<120, 7>());
  p.Caption.WriteTo(out.subspan<127, 101>());
  WriteInt32Le(static_cast<std::int32_t>(p.Photo.size()), out.subspan<228, 4>());
  std::ranges::copy(p.Photo, out.subspan<232>().begin());
  return bytes;
}

std::optional<TProfileDatagram> DecodeProfileDatagram(
    std::span<const std::uint8_t, kProfileDatagramSize> in) {
  const std::int32_t photo_size = ReadInt32Le(in.subspan<228, 4>());
  if (photo_size < 0 || photo_size > kMaxPhotoSize) return std::nullopt;
  TProfileDatagram p;
  p.UserName = ShortString<15>::ReadFrom(in.subspan<1, 16>());
  p.FirstName = ShortString<20>::ReadFrom(in.subspan<17, 21>());
  p.LastName = ShortString<30>::ReadFrom(in.subspan<38, 31>());
  p.Country = ShortString<50>::ReadFrom(in.subspan<69, 51>());
  p.Gender = ShortString<6>::ReadFrom(in.subspan<120, 7>());
  p.Caption = ShortString<100>::ReadFrom(in.subspan<127, 101>());
  const auto photo = in.subspan<232>().first(static_cast<std::size_t>(photo_size));
  p.Photo.assign(photo.begin(), photo.end());
  return p;
}

}  // namespace corvane
