#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "audio/audio_convertor.h"

// Counts heap allocations, including those made inside the codec libraries, by standing in
// for malloc, calloc and realloc. Sanitizer builds bring their own allocator, so the count is
// only taken without them.
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_COUNT_MALLOC 0
#endif
#endif
#ifndef CORVANE_COUNT_MALLOC
#define CORVANE_COUNT_MALLOC 1
#endif

namespace {
std::atomic<std::size_t> allocations{0};
}

#if CORVANE_COUNT_MALLOC
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
}
#endif

namespace corvane {
namespace {

// Encoder, decoder and a resampling chain, each fed blocks of the size the voice paths use:
// after the first blocks have set up the buffers, conversion allocates nothing.
TEST(ConvertorAllocation, SteadyStateConversionDoesNotAllocate) {
#if !CORVANE_COUNT_MALLOC
  GTEST_SKIP() << "allocations are not counted under the sanitizers";
#else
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
    const std::size_t at_open = allocations.load();
    c.Open();
    EXPECT_GT(allocations.load(), at_open);  // the count does see the stages being made
    const std::vector<std::uint8_t> block(k.block, 0x21);
    for (int i = 0; i < 50; ++i) c.Convert(block.data(), block.size());
    const std::size_t before = allocations.load();
    for (int i = 0; i < 200; ++i) c.Convert(block.data(), block.size());
    EXPECT_EQ(allocations.load(), before) << k.in.wFormatTag() << " to " << k.out.nSamplesPerSec();
    EXPECT_GT(delivered, 0u);
  }
#endif
}

}  // namespace
}  // namespace corvane
