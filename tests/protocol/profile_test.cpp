// The profile datagram: round trip, clipping to the field widths, the photo's room.
#include <gtest/gtest.h>

#include <string>

#include "protocol/profile_datagram.h"
#include "protocol/receive.h"

namespace corvane {
namespace {

// The peer socket also reads profiles. This helper expects the profile kind and falls back to an
// empty profile if the read fails.
TProfileDatagram Read(const TProfileBytes& bytes) {
  const auto read = ReadPeerSocket(bytes);
  EXPECT_TRUE(read && std::holds_alternative<TProfileDatagram>(*read));
  return read ? std::get<TProfileDatagram>(*read) : TProfileDatagram{};
}

// Both the caption (100 characters) and the photo (20000 bytes) are at full capacity. The record
// stays exactly kProfileDatagramSize, because 232 + 20000 = 20232.
TEST(Profile, RoundTripsWithFullPhotoAndFullCaption) {
  TProfileDatagram p;
  p.UserName = "frank";
  p.FirstName = "Frank";
  p.LastName = "Olsen";
  p.Country = "Denmark";
  p.Gender = "male";
  p.Caption = std::string(100, 'c');
  p.Photo.assign(20000, 0x5A);
  const auto bytes = EncodeProfileDatagram(p);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), kProfileDatagramSize);
  EXPECT_EQ(Read(*bytes), p);
}

// With no photo, the size field is 0 and the photo reads back empty.
TEST(Profile, PhotoSizeZeroCarriesOnlyText) {
  TProfileDatagram p;
  p.UserName = "gina";
  p.Country = std::string(60, 'k');  // cut to 50 when copied in
  const auto read = Read(*EncodeProfileDatagram(p));
  EXPECT_EQ(read.UserName, "gina");
  EXPECT_EQ(read.Country, std::string(50, 'k'));
  EXPECT_TRUE(read.Photo.empty());
}

// A photo of 20001 bytes exceeds the 20000 bytes of room, so the encoder returns an empty result
// instead of truncating it.
TEST(Profile, PhotoTooLargeForTheRecordIsNotSent) {
  TProfileDatagram p;
  p.Photo.assign(20001, 0xFF);
  EXPECT_FALSE(EncodeProfileDatagram(p));
}

}  // namespace
}  // namespace corvane
