#include <gtest/gtest.h>

#include <vector>

#include "audio/audio_convertor.h"
#include "heap_counter.h"

namespace corvane {
namespace {

// Encoder, decoder and a resampling chain, each fed blocks of the size the voice paths use:
// after the first blocks have set up the buffers, conversion allocates nothing.
TEST(ConvertorAllocation, SteadyStateConversionDoesNotAllocate) {
  CORVANE_REQUIRE_HEAP_COUNT();
  const TdeWaveFormat mic = TdeWaveFormat::Pcm(1, 22050, 16);
  const TdeWaveFormat wire = TdeWaveFormat::Gsm610(22050);
  const struct {
    TdeWaveFormat in, out;
    std::size_t block;
  } cases[] = {
      {mic, wire, 1280},
      {wire, mic, 130},
      {mic, TdeWaveFormat::Pcm(2, 48000, 16), 1280},
      {wire, TdeWaveFormat::Pcm(2, 48000, 16), 130},
  };
  for (const auto& k : cases) {
    TdeAudioConvertor c;
    c.SetFormatIn(k.in);
    c.SetFormatOut(k.out);
    std::size_t delivered = 0;
    c.SetOnAudioConverted([&](TdeAudioConvertor&, const std::uint8_t*, std::size_t size, bool&) {
      delivered += size;
    });
    const std::size_t at_open = test_support::HeapAllocations();
    c.Open();
    EXPECT_GT(test_support::HeapAllocations(),
              at_open);  // the count does see the stages being made
    const std::vector<std::uint8_t> block(k.block, 0x21);
    for (int i = 0; i < 50; ++i) c.Convert(block.data(), block.size());
    const std::size_t before = test_support::HeapAllocations();
    for (int i = 0; i < 200; ++i) c.Convert(block.data(), block.size());
    EXPECT_EQ(test_support::HeapAllocations(), before)
        << k.in.wFormatTag() << " to " << k.out.nSamplesPerSec();
    EXPECT_GT(delivered, 0u);
  }
}

}  // namespace
}  // namespace corvane
