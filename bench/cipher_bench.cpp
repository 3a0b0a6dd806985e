// The channel cipher's costs: keying from a pass phrase (every channel switch), the voice
// payload both ways (34 times a second per peer) and a chat line as text.
#include <array>
#include <cstdint>
#include <string>

#include "allocation_counter.h"
#include "features/lb_des.h"

namespace corvane {
namespace {

// Gives the buffer and text benchmarks an already keyed cipher, so keying stays outside their
// timed loops.
TLbDES KeyedCipher() {
  TLbDES cipher;
  cipher.SetKeyFromPhrase("R8W5174.LanternFields(63918-47");
  return cipher;
}

void BM_SetKeyFromPhrase(benchmark::State& state) {
  TLbDES cipher;
  // The meter starts after construction, so "allocs/iter" counts only what repeated keying
  // allocates.
  bench::AllocationMeter meter;
  for (auto _ : state) {
    cipher.SetKeyFromPhrase("a shared pass phrase of the channel");
    // Reading the key back keeps the keying from being optimized away.
    benchmark::DoNotOptimize(cipher.GetKey());
  }
  meter.Report(state);
}
BENCHMARK(BM_SetKeyFromPhrase);

void BM_EncipherBuffer133(benchmark::State& state) {
  const TLbDES cipher = KeyedCipher();
  std::array<std::uint8_t, 133> plain{};
  std::array<std::uint8_t, TLbDES::CipherLength(133)> out{};
  bench::AllocationMeter meter;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cipher.EncipherBuffer(plain, out));
    // Makes the writes into out count as observed, so the enciphering is not dropped.
    benchmark::ClobberMemory();
  }
  meter.Report(state);
}
BENCHMARK(BM_EncipherBuffer133);

void BM_DecipherBuffer136(benchmark::State& state) {
  const TLbDES cipher = KeyedCipher();
  std::array<std::uint8_t, 133> plain{};
  std::array<std::uint8_t, 136> cipher_text{};
  // Enciphered once before the loop, so every iteration deciphers the same real cipher text and
  // only deciphering is timed.
  cipher.EncipherBuffer(plain, cipher_text);
  std::array<std::uint8_t, 136> out{};
  bench::AllocationMeter meter;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cipher.DecipherBuffer(cipher_text, out));
    benchmark::ClobberMemory();
  }
  meter.Report(state);
}
BENCHMARK(BM_DecipherBuffer136);

void BM_EncipherText75(benchmark::State& state) {
  const TLbDES cipher = KeyedCipher();
  const std::string line(75, 'x');
  bench::AllocationMeter meter;
  // Each call returns a fresh result, so any heap use it makes shows up per iteration.
  for (auto _ : state) benchmark::DoNotOptimize(cipher.EncipherText(line));
  meter.Report(state);
}
BENCHMARK(BM_EncipherText75);

}  // namespace
}  // namespace corvane
