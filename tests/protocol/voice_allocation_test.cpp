// The voice path runs 34 times a second per peer: building, reading and deciphering a voice
// datagram must not touch the heap. This program counts global allocations to prove it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <new>

#include "features/lb_des.h"
#include "protocol/receive.h"
#include "protocol/voice_payload.h"

namespace {
long g_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace corvane {
namespace {

TEST(VoiceAllocation, SendAndReceiveAllocateNothing) {
  TLbDES key;
  key.SetKeyFromPhrase("harbour");
  const std::array<std::uint8_t, 130> gsm{};
  for (const bool encrypted : {false, true}) {
    const TVoiceSender sender{.Channel = 1, .ClientID = "123123123123", .Encrypted = encrypted};
    const long before = g_allocations;
    const auto bytes = MakeVoice(sender, gsm, key);
    const auto read = ReadPeerSocket(*bytes);
    const TVoiceFrame frame = ReadVoicePayload(std::get<TPeerDatagram>(*read), key);
    EXPECT_EQ(g_allocations, before) << encrypted;
    EXPECT_EQ(frame.Verdict(), TVoiceVerdict::kAccepted);
  }
}

}  // namespace
}  // namespace corvane
