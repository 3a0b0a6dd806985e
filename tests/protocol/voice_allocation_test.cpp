// The voice path runs 34 times a second per peer: building, reading and deciphering a voice
// datagram must not touch the heap.
#include <gtest/gtest.h>

#include <array>

#include "features/lb_des.h"
#include "heap_counter.h"
#include "protocol/receive.h"
#include "protocol/voice_payload.h"

namespace corvane {
namespace {

TEST(VoiceAllocation, SendAndReceiveAllocateNothing) {
  CORVANE_REQUIRE_HEAP_COUNT();
  TLbDES key;
  key.SetKeyFromPhrase("harbour");
  const std::array<std::uint8_t, 130> gsm{};
  for (const bool encrypted : {false, true}) {
    const TVoiceSender sender{.Channel = 1, .ClientID = "123123123123", .Encrypted = encrypted};
    const std::size_t before = test_support::HeapAllocations();
    const auto bytes = MakeVoice(sender, gsm, key);
    const auto read = ReadPeerSocket(*bytes);
    const TVoiceFrame frame = ReadVoicePayload(std::get<TPeerDatagram>(*read), key);
    EXPECT_EQ(test_support::HeapAllocations(), before) << encrypted;
    EXPECT_EQ(frame.Verdict(), TVoiceVerdict::kAccepted);
  }
}

}  // namespace
}  // namespace corvane
