// The voice payload: marker, GSM bytes, the enciphered form and what the receiver makes of it.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "features/lb_des.h"
#include "protocol/le_bytes.h"
#include "protocol/receive.h"
#include "protocol/voice_payload.h"
#include "protocol/wire_bytes.h"

namespace corvane {
namespace {

using wire_test::PutInt32;

// The GSM bytes count up from 1, so byte k holds k + 1. With at most 130 bytes, they never wrap.
std::vector<std::uint8_t> Gsm(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
  return bytes;
}

// The two keys come from different phrases. This lets the tests tell a matching key from a
// mismatched one.
class VoicePayload : public ::testing::Test {
 protected:
  VoicePayload() {
    key_a_.SetKeyFromPhrase("harbour");
    key_b_.SetKeyFromPhrase("lighthouse");
  }

  // Through the peer socket, as the receiving client sees it.
  TVoiceFrame Receive(const TDatagram& bytes, const TLbDES& key) {
    // A record the peer socket voids is reported as kDropped, so each case ends in a single
    // verdict.
    const auto read = ReadPeerSocket(bytes);
    if (!read) return TVoiceFrame(TVoiceVerdict::kDropped);
    return ReadVoicePayload(std::get<TPeerDatagram>(*read), key);
  }

  TVoiceSender sender_{.Channel = 3, .ClientID = "123123123123", .PeerPort = 40000};
  TLbDES key_a_;
  TLbDES key_b_;
};

// A plain 130-byte frame has VoiceLength 130 and PayloadLength 133 (3 marker bytes + 130). The
// marker fills 60–62 and the GSM bytes fill 63–192. Byte 192 therefore holds 130, and everything
// after it is zero.
TEST_F(VoicePayload, PlainFullFrameEndsAtOffset192) {
  const auto gsm = Gsm(130);
  const TDatagram bytes = *MakeVoice(sender_, gsm, key_a_);
  EXPECT_EQ(ReadInt32Le(std::span(bytes).subspan<52, 4>()), 130);
  EXPECT_EQ(ReadInt32Le(std::span(bytes).subspan<56, 4>()), 133);
  EXPECT_EQ(bytes[60], 'K');
  EXPECT_EQ(bytes[61], 'Z');
  EXPECT_EQ(bytes[62], 'W');
  EXPECT_TRUE(std::equal(gsm.begin(), gsm.end(), bytes.begin() + 63));
  EXPECT_EQ(bytes[192], 130);  // last GSM byte
  EXPECT_TRUE(std::all_of(bytes.begin() + 193, bytes.end(), [](auto b) { return b == 0; }));

  const TVoiceFrame frame = Receive(bytes, key_b_);  // plain: the receiver's key plays no part
  ASSERT_EQ(frame.Verdict(), TVoiceVerdict::kAccepted);
  EXPECT_TRUE(std::ranges::equal(frame.Gsm(), gsm));
}

// An empty frame and one of 131 bytes are refused whether or not encryption is on. A single byte
// is the smallest frame accepted.
TEST_F(VoicePayload, FrameSizesOutside1To130AreRefused) {
  EXPECT_FALSE(MakeVoice(sender_, {}, key_a_));
  EXPECT_FALSE(MakeVoice(sender_, Gsm(131), key_a_));
  sender_.Encrypted = true;
  EXPECT_FALSE(MakeVoice(sender_, Gsm(131), key_a_));
  EXPECT_TRUE(MakeVoice(sender_, Gsm(1), key_a_));
}

// When enciphered, byte 21 holds the flag 1, and PayloadLength is the cipher length of the marker
// plus the GSM bytes. For 130 GSM bytes, 133 becomes 136.
TEST_F(VoicePayload, EncipheredRoundTripsUnderTheSameKey) {
  sender_.Encrypted = true;
  for (const std::size_t n : {1u, 5u, 13u, 130u}) {
    const auto gsm = Gsm(n);
    const TDatagram bytes = *MakeVoice(sender_, gsm, key_a_);
    EXPECT_EQ(bytes[21], 1);
    EXPECT_EQ(ReadInt32Le(std::span(bytes).subspan<56, 4>()),
              static_cast<std::int32_t>(TLbDES::CipherLength(n + 3)));
    const TVoiceFrame frame = Receive(bytes, key_a_);
    ASSERT_EQ(frame.Verdict(), TVoiceVerdict::kAccepted) << n;
    EXPECT_TRUE(std::ranges::equal(frame.Gsm(), gsm)) << n;
  }
  const TDatagram full = *MakeVoice(sender_, Gsm(130), key_a_);
  EXPECT_EQ(ReadInt32Le(std::span(full).subspan<56, 4>()), 136);
}

// A wrong key is reported as kKeyMismatch, which is distinct from kDropped for a malformed
// payload.
TEST_F(VoicePayload, WrongKeyIsAMismatchNotADrop) {
  sender_.Encrypted = true;
  EXPECT_EQ(Receive(*MakeVoice(sender_, Gsm(130), key_a_), key_b_).Verdict(),
            TVoiceVerdict::kKeyMismatch);
}

// Each case starts from a valid enciphered record and damages only the two length fields.
TEST_F(VoicePayload, MalformedEncipheredPayloadsAreDropped) {
  sender_.Encrypted = true;
  const TDatagram good = *MakeVoice(sender_, Gsm(130), key_a_);
  struct Case {
    const char* what;
    std::int32_t payload_length;
    std::int32_t voice_length;
  };
  for (const Case c :
       {Case{"above 136", 137, 130}, Case{"below one block", 7, 130}, Case{"empty", 0, 130},
        // the deciphered payload holds 133 bytes: no room for 131 behind the marker
        Case{"voice beyond the plain bytes", 136, 131}}) {
    TDatagram bytes = good;
    PutInt32(bytes, 56, c.payload_length);
    PutInt32(bytes, 52, c.voice_length);
    EXPECT_EQ(Receive(bytes, key_a_).Verdict(), TVoiceVerdict::kDropped) << c.what;
  }
}

// A plain VoiceLength of 145 reads GSM bytes from 63 through 207, the last byte of the record. A
// length of 146 would pass the end, so the frame is dropped.
TEST_F(VoicePayload, PlainVoiceLength145ReadsToTheLastByte) {
  TDatagram bytes = *MakeVoice(sender_, Gsm(130), key_a_);
  PutInt32(bytes, 52, 145);
  bytes[207] = 0xEE;
  const TVoiceFrame frame = Receive(bytes, key_a_);
  ASSERT_EQ(frame.Verdict(), TVoiceVerdict::kAccepted);
  ASSERT_EQ(frame.Gsm().size(), 145u);
  EXPECT_EQ(frame.Gsm().back(), 0xEE);

  PutInt32(bytes, 52, 146);
  EXPECT_EQ(Receive(bytes, key_a_).Verdict(), TVoiceVerdict::kDropped);
}

// In plain voice, the reader does not compare the marker bytes, so a wrong byte at 60 is still
// accepted.
TEST_F(VoicePayload, PlainMarkerIsNotLookedAt) {
  TDatagram bytes = *MakeVoice(sender_, Gsm(4), key_a_);
  bytes[60] = 'X';
  EXPECT_EQ(Receive(bytes, key_a_).Verdict(), TVoiceVerdict::kAccepted);
}

// Only voice datagrams yield a frame. An alive datagram is dropped even though its VoiceLength is
// set.
TEST_F(VoicePayload, OtherTypesAreNotVoice) {
  TPeerDatagram alive{.Type = TDatagramType::dgAlive, .VoiceLength = 4};
  EXPECT_EQ(ReadVoicePayload(alive, key_a_).Verdict(), TVoiceVerdict::kDropped);
}

}  // namespace
}  // namespace corvane
