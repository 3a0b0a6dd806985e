// Encode and decode of one 1280-byte voice buffer through the converter, beside the same
// work done with the codec library directly.
#include <gsm.h>

#include <cmath>
#include <vector>

#include "allocation_counter.h"
#include "audio/audio_convertor.h"

namespace corvane {
namespace {

std::vector<std::uint8_t> VoiceBuffer() {
  std::vector<std::uint8_t> pcm(1280);
  for (std::size_t i = 0; i < 640; ++i) {
    const auto v = static_cast<std::int16_t>(8000 * std::sin(i * 0.07) + 3000 * std::sin(i * 0.31));
    pcm[2 * i] = static_cast<std::uint8_t>(v);
    pcm[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
  }
  return pcm;
}

void OpenConvertor(TdeAudioConvertor& c, const TdeWaveFormat& in, const TdeWaveFormat& out) {
  c.SetFormatIn(in);
  c.SetFormatOut(out);
  c.Open();
}

std::vector<std::uint8_t> Encoded(const std::vector<std::uint8_t>& pcm) {
  TdeAudioConvertor c;
  OpenConvertor(c, TdeWaveFormat::Pcm(1, 22050, 16), TdeWaveFormat::Gsm610(22050));
  c.Convert(pcm.data(), pcm.size());
  return {c.LastOutput(), c.LastOutput() + c.LastSize()};
}

void BM_ConvertorEncode(benchmark::State& state) {
  TdeAudioConvertor c;
  OpenConvertor(c, TdeWaveFormat::Pcm(1, 22050, 16), TdeWaveFormat::Gsm610(22050));
  const std::vector<std::uint8_t> pcm = VoiceBuffer();
  c.Convert(pcm.data(), pcm.size());  // the first block sets the buffers up
  bench::AllocationMeter meter;
  for (auto _ : state) {
    c.Convert(pcm.data(), pcm.size());
    benchmark::DoNotOptimize(c.LastOutput());
  }
  meter.Report(state);
}
BENCHMARK(BM_ConvertorEncode);

void BM_ConvertorDecode(benchmark::State& state) {
  TdeAudioConvertor c;
  OpenConvertor(c, TdeWaveFormat::Gsm610(22050), TdeWaveFormat::Pcm(1, 22050, 16));
  const std::vector<std::uint8_t> gsm_bytes = Encoded(VoiceBuffer());
  c.Convert(gsm_bytes.data(), gsm_bytes.size());  // the first block sets the buffers up
  bench::AllocationMeter meter;
  for (auto _ : state) {
    c.Convert(gsm_bytes.data(), gsm_bytes.size());
    benchmark::DoNotOptimize(c.LastOutput());
  }
  meter.Report(state);
}
BENCHMARK(BM_ConvertorDecode);

// The codec library alone: two 65-byte blocks of two frames each.
void BM_RawGsmEncode(benchmark::State& state) {
  gsm g = gsm_create();
  int one = 1;
  gsm_option(g, GSM_OPT_WAV49, &one);
  std::vector<gsm_signal> samples(640);
  const std::vector<std::uint8_t> pcm = VoiceBuffer();
  for (std::size_t i = 0; i < 640; ++i) {
    samples[i] = static_cast<gsm_signal>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
  }
  gsm_byte out[130];
  for (auto _ : state) {
    for (int block = 0; block < 2; ++block) {
      gsm_encode(g, samples.data() + block * 320, out + block * 65);
      gsm_encode(g, samples.data() + block * 320 + 160, out + block * 65 + 32);
    }
    benchmark::DoNotOptimize(out);
  }
  gsm_destroy(g);
}
BENCHMARK(BM_RawGsmEncode);

void BM_RawGsmDecode(benchmark::State& state) {
  gsm g = gsm_create();
  int one = 1;
  gsm_option(g, GSM_OPT_WAV49, &one);
  std::vector<std::uint8_t> gsm_bytes = Encoded(VoiceBuffer());
  gsm_signal samples[640];
  for (auto _ : state) {
    for (int block = 0; block < 2; ++block) {
      gsm_decode(g, gsm_bytes.data() + block * 65, samples + block * 320);
      gsm_decode(g, gsm_bytes.data() + block * 65 + 33, samples + block * 320 + 160);
    }
    benchmark::DoNotOptimize(samples);
  }
  gsm_destroy(g);
}
BENCHMARK(BM_RawGsmDecode);

}  // namespace
}  // namespace corvane
