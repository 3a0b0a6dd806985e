// Every datagram of the catalogue, built and read back by the socket that receives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "features/lb_des.h"
#include "protocol/check_phrase.h"
#include "protocol/client_datagrams.h"
#include "protocol/control_datagram.h"
#include "protocol/receive.h"
#include "protocol/server_datagrams.h"

namespace corvane {
namespace {

// Reads a client-built datagram the way the server's control port does, and also checks that it
// carries version "1.3". If the read fails, the helper returns a default datagram, so later
// comparisons fail instead of the test dereferencing an empty result.
TControlDatagram AtServer(const TDatagram& bytes) {
  auto d = ReadServerControlPort(bytes);
  EXPECT_TRUE(d);
  EXPECT_EQ(d.value_or(TControlDatagram{}).Version, "1.3");
  return d.value_or(TControlDatagram{});
}

// Reads the way the client's control socket does. Unlike AtServer, it checks no version.
TControlDatagram AtClient(const TDatagram& bytes) {
  auto d = ReadControlSocket(bytes);
  EXPECT_TRUE(d);
  return d.value_or(TControlDatagram{});
}

// The peer socket yields one of several datagram kinds. Each test that uses this helper expects
// the ordinary peer kind, not a profile.
TPeerDatagram AtPeer(const TDatagram& bytes) {
  auto d = ReadPeerSocket(bytes);
  EXPECT_TRUE(d && std::holds_alternative<TPeerDatagram>(*d));
  return d ? std::get<TPeerDatagram>(*d) : TPeerDatagram{};
}

// A register request compares equal to a datagram that has only Version and LanAddress set. Its
// Type is therefore whatever the default type is.
TEST(ClientDatagrams, ControlRequestsRoundTrip) {
  TControlDatagram expected;
  expected.Version = "1.3";
  expected.LanAddress = "192.168.0.10";
  EXPECT_EQ(AtServer(MakeRegisterRequest("192.168.0.10")), expected);

  // Resets every field, so values set for the register request cannot leak into the announce
  // comparison.
  expected = {};
  expected.Type = TDatagramType::dgAnnounce;
  expected.Version = "1.3";
  expected.Channel = 7;
  expected.ClientID = "123456780123";
  expected.UserName = "dave";
  expected.LanAddress = "10.1.1.2";
  expected.PeerPort = 40001;
  expected.EncryptedMode = true;
  EXPECT_EQ(AtServer(MakeAnnounce({.Channel = 7,
                                   .ClientID = "123456780123",
                                   .UserName = "dave",
                                   .LanAddress = "10.1.1.2",
                                   .PeerPort = 40001,
                                   .EncryptedMode = true})),
            expected);  // PublicAddress empty before the registration reply

  // A logoff is read as dgLeave, the same type the peer leave uses further down.
  const auto logoff = AtServer(MakeLogoff("123456780123"));
  EXPECT_EQ(logoff.Type, TDatagramType::dgLeave);
  EXPECT_EQ(logoff.ClientID, "123456780123");

  // A channel name request carries only the number in its entry. Every other entry field reads
  // back at its default.
  const auto name = AtServer(MakeChannelNameRequest("10.1.1.2", 37));
  EXPECT_EQ(name.Type, TDatagramType::dgChannelName);
  EXPECT_EQ(name.LanAddress, "10.1.1.2");
  EXPECT_EQ(name.Entry, (TChannelEntry{.Number = 37}));
}

// The 12-character code "EABCDEFGHIJK" keeps its first 10 characters, "EABCDEFGHI". The entry's
// Number and State are sent as 0 and false.
TEST(ClientDatagrams, PrivateChannelRequestCutsTheCodeToTen) {
  const auto d = AtServer(MakePrivateChannelRequest("10.1.1.2", "EABCDEFGHIJK"));
  EXPECT_EQ(d.Type, TDatagramType::dgPrivateChannel);
  EXPECT_EQ(d.Entry, (TChannelEntry{.Number = 0, .State = false, .Code = "EABCDEFGHI"}));
}

TEST(ClientDatagrams, PeerDatagramsRoundTrip) {
  TLbDES cipher;
  cipher.SetKeyFromPhrase("harbour");

  const auto leave = AtPeer(MakePeerLeave("555555555555"));
  EXPECT_EQ(leave, (TPeerDatagram{.Type = TDatagramType::dgLeave, .ClientID = "555555555555"}));

  EXPECT_EQ(AtPeer(MakeProbeRequest()), (TPeerDatagram{.Type = TDatagramType::dgProbe}));

  // The arguments are client ID, channel 12, the encrypted flag and peer port 61000, in that
  // order.
  const auto request = AtPeer(MakeProfileRequest("555555555555", 12, true, 61000));
  EXPECT_EQ(request, (TPeerDatagram{.Type = TDatagramType::dgProfileRequest,
                                    .Channel = 12,
                                    .ClientID = "555555555555",
                                    .Encrypted = true,
                                    .PeerPort = 61000}));

  // The test relies on 75 enciphered characters becoming a 108-character line. That line must then
  // arrive byte for byte as the text payload, with PayloadLength 108.
  const std::string line = cipher.EncipherText(std::string(75, 'x'));
  ASSERT_EQ(line.size(), 108u);
  const auto text = AtPeer(*MakeText("555555555555", line));
  EXPECT_EQ(text.Type, TDatagramType::dgText);
  EXPECT_EQ(text.PayloadLength, 108);
  EXPECT_EQ(std::string(text.PayloadBytes().begin(), text.PayloadBytes().end()), line);
  // MakeText returns an empty result once the line no longer fits: 148 characters are accepted and
  // 149 are refused. The receive tests use the same 148-byte payload limit.
  EXPECT_TRUE(MakeText("555555555555", std::string(148, 'A')));
  EXPECT_FALSE(MakeText("555555555555", std::string(149, 'A')));
}

// Two keys come from the same phrase and one from a different phrase. Only matching phrases should
// verify.
TEST(ClientDatagrams, AliveCarriesTheCheckPhrase) {
  TLbDES mine, same, other;
  mine.SetKeyFromPhrase("harbour");
  same.SetKeyFromPhrase("harbour");
  other.SetKeyFromPhrase("lighthouse");

  // When encryption is off, the check phrase travels in the clear as "ENCTEST".
  const auto plain = AtPeer(MakeAlive("555555555555", false, mine));
  EXPECT_FALSE(plain.Encrypted);
  EXPECT_EQ(plain.CheckPhrase, "ENCTEST");

  const auto sealed = AtPeer(MakeAlive("555555555555", true, mine));
  EXPECT_TRUE(sealed.Encrypted);
  // The test needs enciphering "ENCTEST" under one key to give the same text each time, because
  // the sender's phrase is compared with a fresh encipherment.
  EXPECT_EQ(sealed.CheckPhrase, mine.EncipherText("ENCTEST"));
  EXPECT_EQ(VerifyCheckPhrase(sealed.CheckPhrase, same), TCheckVerdict::kMatch);
  EXPECT_EQ(VerifyCheckPhrase(sealed.CheckPhrase, other), TCheckVerdict::kMismatch);
  // The first 145 payload bytes are blanks. This matches the layout test, which fills offsets 60
  // to 204 (204 − 60 + 1 = 145).
  EXPECT_TRUE(std::all_of(sealed.Payload.begin(), sealed.Payload.begin() + 145,
                          [](std::uint8_t b) { return b == ' '; }));
}

// The cipher has no key set, yet every phrase is classed as undecodable. This shows that the
// verdict is reached before any key could matter: the input is either not Base64 or decodes to too
// few bytes.
TEST(CheckPhrase, UndecodablePhrasesAreNoMatch) {
  TLbDES cipher;
  // "ENCTEST" itself (a plain phrase read as enciphered) is valid Base64 of too few bytes.
  for (const char* phrase : {"ENCTEST", "", "AAAA", "has blank===", "line\nbreak=="}) {
    EXPECT_EQ(VerifyCheckPhrase(phrase, cipher), TCheckVerdict::kUndecodable) << phrase;
  }
}

// These are replies the server sends, read through the client's control socket.
TEST(ServerDatagrams, RepliesRoundTrip) {
  EXPECT_EQ(AtClient(MakeRegisterReply("198.51.100.23")).PublicAddress, "198.51.100.23");
  EXPECT_EQ(AtClient(MakeWrongVersion()).Type, TDatagramType::dgWrongVersion);

  // A name reply carries Number, State and Name but leaves Code empty. A private channel reply
  // carries the whole row, Code included.
  const TChannelEntry row{.Number = 999, .State = true, .Name = "Harbour net", .Code = "EHARBOUR"};
  const auto name = AtClient(MakeChannelNameReply(row));
  EXPECT_EQ(name.Type, TDatagramType::dgChannelName);
  EXPECT_EQ(name.Entry, (TChannelEntry{.Number = 999, .State = true, .Name = "Harbour net"}));
  const auto priv = AtClient(MakePrivateChannelReply(row));
  EXPECT_EQ(priv.Type, TDatagramType::dgPrivateChannel);
  EXPECT_EQ(priv.Entry, row);

  // An announce sent on by the server keeps PortSpread and a filled PublicAddress. In the client's
  // own announce, PublicAddress is empty.
  TClientDescription other{.Channel = 3,
                           .ClientID = "876543210876",
                           .UserName = "erin",
                           .LanAddress = "192.168.5.5",
                           .PublicAddress = "203.0.113.99",
                           .PeerPort = 5000,
                           .PortSpread = 2};
  const auto announce = AtClient(MakeAnnounce(other));
  EXPECT_EQ(announce.PortSpread, 2);
  EXPECT_EQ(announce.PublicAddress, "203.0.113.99");

  // A probe reply is read on the peer socket, not the control socket, and carries the port 49152.
  const auto probe = AtPeer(MakeProbeReply(49152));
  EXPECT_EQ(probe.Type, TDatagramType::dgProbe);
  EXPECT_EQ(probe.PeerPort, 49152);
}

// The entry starts at offset 105: Number takes 105–108, State 109, Name 110–135 and Code 136–146
// (a length byte plus 10 characters). Everything from 147 = 105 + 42 onward must therefore stay
// zero, even though Encrypted, Key and NameKnown are set.
TEST(ChannelEntry, TableStateNeverTravels) {
  TControlDatagram d;
  d.Type = TDatagramType::dgPrivateChannel;
  d.Entry = {.Number = 200,
             .State = true,
             .Name = "n",
             .Code = "Ecode",
             .Encrypted = true,
             .Key = "a pass phrase of exactly 32 char",
             .NameKnown = true};
  TDatagram bytes = EncodeControlDatagram(d);
  EXPECT_TRUE(std::all_of(bytes.begin() + 105 + 42, bytes.end(), [](auto b) { return b == 0; }));

  // Whatever a sender puts there is not taken into the row.
  std::fill(bytes.begin() + 105 + 42, bytes.begin() + 105 + 80, std::uint8_t{7});
  // Offsets 147–184 are filled with 7s, yet the reader still leaves the three local fields at
  // their defaults while it reads Code normally.
  const auto read = ReadControlSocket(bytes);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->Entry.Encrypted);
  EXPECT_TRUE(read->Entry.Key.empty());
  EXPECT_FALSE(read->Entry.NameKnown);
  EXPECT_EQ(read->Entry.Code, "Ecode");
}

}  // namespace
}  // namespace corvane
