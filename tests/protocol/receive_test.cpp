// Dispatch by size and type byte, clipping and the void rules of both sockets.
#include <gtest/gtest.h>

#include <vector>

#include "protocol/receive.h"
#include "protocol/wire_bytes.h"

namespace corvane {
namespace {

using wire_test::PutInt32;
using wire_test::PutText;

// Builds a zeroed record of the given size with the type byte set. A zero-size record has no byte
// to set.
std::vector<std::uint8_t> Record(std::size_t size, std::uint8_t type) {
  std::vector<std::uint8_t> bytes(size, 0);
  if (size > 0) bytes[0] = type;
  return bytes;
}

// The sizes sit on either side of the 208-byte datagram and the 20232-byte profile, plus two tiny
// sizes. No reader may accept any of them, whatever the type byte.
TEST(Receive, OnlyExactSizesAreActedOn) {
  for (const std::size_t size : {0u, 3u, 207u, 209u, 20231u, 20233u}) {
    for (const std::uint8_t type : {0, 5, 6, 9}) {
      const auto bytes = Record(size, type);
      EXPECT_FALSE(ReadControlSocket(bytes)) << size;
      EXPECT_FALSE(ReadPeerSocket(bytes)) << size;
      EXPECT_FALSE(ReadServerControlPort(bytes)) << size;
      EXPECT_FALSE(IsProbeRequest(bytes)) << size;
    }
  }
  // A three-byte "ACK" is not a datagram on the peer socket.
  EXPECT_FALSE(ReadPeerSocket(std::vector<std::uint8_t>{'A', 'C', 'K'}));
  EXPECT_FALSE(ReadControlSocket(Record(kProfileDatagramSize, 0)));  // profiles: peer socket only
}

// Each of the 256 type bytes is tried in a zeroed 208-byte record. The zero length fields at 52
// and 56 pass the peer checks, so only the type decides whether a reader accepts it. Only type 12
// counts as a probe request.
TEST(Receive, EachSocketActsOnItsOwnTypes) {
  const std::vector<int> client_control{0, 2, 7, 8, 9};
  const std::vector<int> peer{4, 5, 6, 10, 12, 13};
  const std::vector<int> server_control{0, 2, 4, 7, 8};
  auto listed = [](const std::vector<int>& list, int v) {
    return std::ranges::find(list, v) != list.end();
  };
  for (int type = 0; type < 256; ++type) {
    const auto bytes = Record(kDatagramSize, static_cast<std::uint8_t>(type));
    EXPECT_EQ(ReadControlSocket(bytes).has_value(), listed(client_control, type)) << type;
    EXPECT_EQ(ReadPeerSocket(bytes).has_value(), listed(peer, type)) << type;
    EXPECT_EQ(ReadServerControlPort(bytes).has_value(), listed(server_control, type)) << type;
    EXPECT_EQ(IsProbeRequest(bytes), type == 12) << type;
  }
}

// A length byte larger than its field does not void the record; the reader clips it to the field's
// capacity. Here ClientID gets '0' + i % 9 for i = 0..11, which reads back as "012345678012".
TEST(Receive, OversizedLengthBytesClipToTheField) {
  auto control = Record(kDatagramSize, 2);
  control[29] = 200;  // ClientID, capacity 12
  for (int i = 0; i < 12; ++i) control[30 + i] = static_cast<std::uint8_t>('0' + i % 9);
  control[42] = 16;  // UserName, capacity 15: the 16th byte would be LanAddress's length byte
  PutText(control, 58, "10.0.0.1");
  for (int i = 0; i < 15; ++i) control[43 + i] = 'u';
  control[110] = 26;  // Entry.Name, capacity 25
  // Because UserName is clipped to 15, the reader still finds LanAddress's own length byte at 58.
  const auto d = ReadControlSocket(control);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->ClientID, "012345678012");
  EXPECT_EQ(d->UserName, std::string(15, 'u'));
  EXPECT_EQ(d->LanAddress, "10.0.0.1");
  EXPECT_EQ(d->Entry.Name.size(), 25u);

  auto alive = Record(kDatagramSize, 6);
  alive[22] = 255;  // CheckPhrase, capacity 15
  const auto a = ReadPeerSocket(alive);
  ASSERT_TRUE(a);
  EXPECT_EQ(std::get<TPeerDatagram>(*a).CheckPhrase.size(), 15u);
}

// Each case gives a type byte, the VoiceLength written at 52, the PayloadLength written at 56, and
// whether the peer socket should accept the record.
struct LengthCase {
  std::uint8_t type;
  std::int32_t voice_length;
  std::int32_t payload_length;
  bool read;
};

class PeerLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(PeerLengths, VoidWhenALengthLeavesTheRecord) {
  const LengthCase c = GetParam();
  auto bytes = Record(kDatagramSize, c.type);
  PutInt32(bytes, 52, c.voice_length);
  PutInt32(bytes, 56, c.payload_length);
  EXPECT_EQ(ReadPeerSocket(bytes).has_value(), c.read);
}

// For voice, VoiceLength may run from 0 to 145 (63 + 145 = 208, the end of the record) and
// PayloadLength from 0 to 148 (60 + 148 = 208). Text, type 10, checks only PayloadLength.
INSTANTIATE_TEST_SUITE_P(
    Receive, PeerLengths,
    ::testing::Values(LengthCase{5, 145, 148, true},  //
                      LengthCase{5, 146, 3, false},   //
                      LengthCase{5, -1, 3, false},    //
                      LengthCase{5, 130, 149, false}, LengthCase{5, 130, -1, false},
                      LengthCase{10, 0, 148, true},  //
                      LengthCase{10, 0, 149, false}, LengthCase{10, 0, -108, false},
                      // types that carry no lengths ignore them
                      LengthCase{6, -1, 5000, true}, LengthCase{13, 146, -1, true}));

// Photo sizes 0 and 20000 are read, while 20001 and −1 void the record. An accepted photo reads
// back at exactly the stated size.
TEST(Receive, ProfileVoidOutsidePhotoRoom) {
  for (const auto& [photo_size, read] :
       {std::pair{0, true}, {20000, true}, {20001, false}, {-1, false}}) {
    auto bytes = Record(kProfileDatagramSize, 0);
    PutText(bytes, 1, "carol");
    PutInt32(bytes, 228, photo_size);
    const auto got = ReadPeerSocket(bytes);
    ASSERT_EQ(got.has_value(), read) << photo_size;
    if (!read) continue;
    const auto& profile = std::get<TProfileDatagram>(*got);
    EXPECT_EQ(profile.UserName, "carol");
    EXPECT_EQ(profile.Photo.size(), static_cast<std::size_t>(photo_size));
  }
}

}  // namespace
}  // namespace corvane
