// Encode and decode of one 1280-byte voice buffer through the converter, beside the same
// work done with the codec library directly.
#include <gsm.h>

#include <vector>

#include "allocation_counter.h"
#include "audio/audio_convertor.h"
#include "gsm_coder.h"
#include "speech_like_buffer.h"

namespace corvane {
namespace {

using bench::GsmBytes;
using bench::SpeechLikeBuffer;

// Converting `input` from `in` to `out`, again and again, through one open converter.
void MeasureConvertor(benchmark::State& state, const TdeWaveFormat& in, const TdeWaveFormat& out,
                      const std::vector<std::uint8_t>& input) {
  TdeAudioConvertor c;
  c.SetFormatIn(in);
  c.SetFormatOut(out);
  c.Open();
  c.Convert(input.data(), input.size());  // the first block sets the buffers up
  bench::AllocationMeter meter;
  for (auto _ : state) {
    c.Convert(input.data(), input.size());
    benchmark::DoNotOptimize(c.LastOutput());
  }
  meter.Report(state);
}

void BM_ConvertorEncode(benchmark::State& state) {
  MeasureConvertor(state, TdeWaveFormat::Pcm(1, 22050, 16), TdeWaveFormat::Gsm610(22050),
                   SpeechLikeBuffer());
}
BENCHMARK(BM_ConvertorEncode);

void BM_ConvertorDecode(benchmark::State& state) {
  MeasureConvertor(state, TdeWaveFormat::Gsm610(22050), TdeWaveFormat::Pcm(1, 22050, 16),
                   GsmBytes());
}
BENCHMARK(BM_ConvertorDecode);

// The codec library alone: two 65-byte blocks of two frames each.
using test_support::GsmCoder;
using test_support::Wav49Coder;

void BM_RawGsmEncode(benchmark::State& state) {
  const GsmCoder g = Wav49Coder();
  std::vector<gsm_signal> samples(640);
  const std::vector<std::uint8_t> pcm = SpeechLikeBuffer();
  for (std::size_t i = 0; i < 640; ++i) {
    samples[i] = static_cast<gsm_signal>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
  }
  gsm_byte out[130];
  for (auto _ : state) {
    for (int block = 0; block < 2; ++block) {
      gsm_encode(g.get(), samples.data() + block * 320, out + block * 65);
      gsm_encode(g.get(), samples.data() + block * 320 + 160, out + block * 65 + 32);
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_RawGsmEncode);

void BM_RawGsmDecode(benchmark::State& state) {
  const GsmCoder g = Wav49Coder();
  std::vector<std::uint8_t> gsm_bytes = GsmBytes();
  gsm_signal samples[640];
  for (auto _ : state) {
    for (int block = 0; block < 2; ++block) {
      gsm_decode(g.get(), gsm_bytes.data() + block * 65, samples + block * 320);
      gsm_decode(g.get(), gsm_bytes.data() + block * 65 + 33, samples + block * 320 + 160);
    }
    benchmark::DoNotOptimize(samples);
  }
}
BENCHMARK(BM_RawGsmDecode);

}  // namespace
}  // namespace corvane
