// Byte layouts checked against hand-written offsets, one record of each layout.
#include <gtest/gtest.h>

#include <vector>

#include "features/lb_des.h"
#include "protocol/channel_entry.h"
#include "protocol/client_datagrams.h"
#include "protocol/profile_datagram.h"
#include "protocol/server_datagrams.h"
#include "protocol/voice_payload.h"
#include "protocol/wire_bytes.h"

namespace corvane {
namespace {

using wire_test::Bytes;
using wire_test::PutInt32;
using wire_test::PutText;
using Blob = std::vector<std::uint8_t>;

// Each text field is a length byte followed by its characters. Offsets follow from the field
// widths: ClientID at 29 (1 + 12 bytes) ends before UserName at 42, and UserName (1 + 15) ends
// before LanAddress at 58. Integers are written low byte first.
TEST(Layout, AnnounceIsLittleEndianAtControlOffsets) {
  TClientDescription c;
  c.Channel = 0x01020304;
  c.ClientID = "012345678012";
  c.UserName = "alice";
  c.LanAddress = "192.168.1.20";
  c.PublicAddress = "203.0.113.7";
  c.PeerPort = 50000;
  c.PortSpread = -1;
  c.EncryptedMode = true;

  TDatagram expected{};
  // Type byte 2 marks an announce.
  expected[0] = 2;
  PutText(expected, 1, "1.3");
  PutInt32(expected, 8, 0x01020304);
  PutText(expected, 29, "012345678012");
  PutText(expected, 42, "alice");
  PutText(expected, 58, "192.168.1.20");
  PutText(expected, 74, "203.0.113.7");
  PutInt32(expected, 96, 50000);
  PutInt32(expected, 100, -1);
  expected[104] = 1;
  EXPECT_EQ(MakeAnnounce(c), expected);
  // 0x01020304 is stored as 04 03 02 01, with the least significant byte first.
  EXPECT_EQ(Bytes(expected, 8, 4), (Blob{0x04, 0x03, 0x02, 0x01}));
  // A PortSpread of −1 is written in two's complement, so all four bytes are 0xFF.
  EXPECT_EQ(Bytes(expected, 100, 4), (Blob{0xFF, 0xFF, 0xFF, 0xFF}));
}

// Type 8 marks a private channel reply. The entry begins at 105: Number occupies 105–108, State is
// byte 109, Name starts at 110 and Code at 136.
TEST(Layout, PrivateChannelReplyPutsEntryAtOffset105) {
  TChannelEntry e;
  e.Number = 517;
  e.State = true;
  e.Name = "Night shift";
  e.Code = "E7QX";
  e.Encrypted = true;
  e.Key = "secret phrase";
  e.NameKnown = true;

  TDatagram expected{};
  expected[0] = 8;
  PutText(expected, 1, "1.3");
  PutInt32(expected, 105, 517);
  expected[109] = 1;
  PutText(expected, 110, "Night shift");
  PutText(expected, 136, "E7QX");
  EXPECT_EQ(MakePrivateChannelReply(e), expected);  // Encrypted, Key, NameKnown stay zero
}

// Peer datagrams carry no version text at offset 1. Channel sits at 4, ClientID at 8, PeerPort at
// 48, VoiceLength at 52, PayloadLength at 56 and the payload from 60.
TEST(Layout, VoiceIsLittleEndianAtPeerOffsets) {
  TVoiceSender s{.Channel = 42, .ClientID = "876543210876", .PeerPort = 0x0000C351};
  const Blob gsm{0xA0, 0xA1, 0xA2, 0xA3};
  // The sender is plain, so this key is never applied.
  TLbDES unused;

  TDatagram expected{};
  expected[0] = 5;
  PutInt32(expected, 4, 42);
  PutText(expected, 8, "876543210876");
  PutInt32(expected, 48, 0xC351);
  PutInt32(expected, 52, 4);
  // PayloadLength 7 is the 3-byte "KZW" marker plus the 4 GSM bytes.
  PutInt32(expected, 56, 7);
  const Blob payload{'K', 'Z', 'W', 0xA0, 0xA1, 0xA2, 0xA3};
  std::ranges::copy(payload, expected.begin() + 60);
  EXPECT_EQ(MakeVoice(s, gsm, unused), expected);
  // The port 0xC351 appears as 51 C3 00 00.
  EXPECT_EQ(Bytes(expected, 48, 4), (Blob{0x51, 0xC3, 0x00, 0x00}));
}

// Type 6 marks an alive datagram. ClientID (1 + 12 bytes) fills 8–20 and byte 21 is left for the
// encrypted flag, so the check phrase starts at 22. The 145 blanks run from 60 to 204.
TEST(Layout, AliveHasCheckPhraseAt22AndBlanksFrom60To204) {
  TLbDES unused;
  TDatagram expected{};
  expected[0] = 6;
  PutText(expected, 8, "111111111111");
  PutText(expected, 22, "ENCTEST");
  std::fill(expected.begin() + 60, expected.begin() + 205, std::uint8_t{' '});
  EXPECT_EQ(MakeAlive("111111111111", false, unused), expected);
}

// Each text field ends where the next begins. Country is 1 + 50 bytes from 69, reaching 120;
// Caption is 1 + 100 bytes from 127, reaching 228. The photo size is then at 228 and the photo
// bytes start at 232.
TEST(Layout, ProfileFieldsAtTheirOffsets) {
  TProfileDatagram p;
  p.UserName = "bob";
  p.FirstName = "Robert";
  p.LastName = "Marsh";
  p.Country = "Norway";
  p.Gender = "male";
  p.Caption = "on the air";
  p.Photo = {0xFF, 0xD8, 0xFF};

  // The whole record is zero-filled, so the blank room behind the 3-byte photo is compared as
  // zeros.
  Blob expected(kProfileDatagramSize, 0);
  PutText(expected, 1, "bob");
  PutText(expected, 17, "Robert");
  PutText(expected, 38, "Marsh");
  PutText(expected, 69, "Norway");
  PutText(expected, 120, "male");
  PutText(expected, 127, "on the air");
  PutInt32(expected, 228, 3);
  expected[232] = 0xFF;
  expected[233] = 0xD8;
  expected[234] = 0xFF;
  EXPECT_EQ(EncodeProfileDatagram(p), expected);
}

}  // namespace
}  // namespace corvane
