/*
 * Stores one audio format as raw little-endian bytes in a fixed 128-byte block, with typed getters
 * and setters that read and write fixed offsets of the 18-byte header. The constructor zero-fills
 * the block and then applies the defaults, and Pcm and Gsm610 fill every header field for the
 * formats the system uses. cbSize is the one guarded field: SetcbSize and LoadFormatBuffer both
 * refuse values above 110 with the same error.
 */
#include "audio/wave_format.h"

#include <algorithm>

#include "audio/audio_errors.h"

namespace corvane {

namespace {
constexpr const char* kBufferTooSmall = "The wave format buffer is too small.";
}

TdeWaveFormat::TdeWaveFormat() {
  SetDefaults();
}

void TdeWaveFormat::SetDefaults() {
  SetwFormatTag(WAVE_FORMAT_PCM);
  SetnChannels(2);
  SetnSamplesPerSec(11025);
  SetnAvgBytesPerSec(22050);
  SetnBlockAlign(2);
  SetwBitsPerSample(8);
  // Zero is always within the cbSize limit, so the checked setter is not needed here.
  Put16(16, 0);
}

bool TdeWaveFormat::IsEqual(const TdeWaveFormat& other) const {
  return block_ == other.block_;
}

void TdeWaveFormat::Assign(const TdeWaveFormat& source) {
  block_ = source.block_;
}

void TdeWaveFormat::SetcbSize(std::uint16_t v) {
  if (v > kMaxCbSize) throw EACMError(kBufferTooSmall);
  Put16(16, v);
}

void TdeWaveFormat::LoadFormatBuffer(std::span<const std::uint8_t> value) {
  // Works on a copy, so a refused value leaves the block as it was; an input shorter than 18 bytes
  // keeps the old cbSize bytes.
  Block loaded = block_;
  const std::size_t n = std::min(value.size(), kBlockSize);
  std::copy_n(value.begin(), n, loaded.begin());
  const std::uint16_t cb = static_cast<std::uint16_t>(loaded[16] | (loaded[17] << 8));
  if (cb > kMaxCbSize) throw EACMError(kBufferTooSmall);
  block_ = loaded;
}

TdeWaveFormat TdeWaveFormat::Pcm(std::uint16_t channels, std::uint32_t samples_per_sec,
                                 std::uint16_t bits_per_sample) {
  TdeWaveFormat f;
  // Bytes per sample round up: 2 channels of 12-bit samples give 2 * 2 = 4, which at 44100 Hz
  // makes 176400 bytes/s.
  const auto align = static_cast<std::uint16_t>(channels * ((bits_per_sample + 7) / 8));
  f.SetwFormatTag(WAVE_FORMAT_PCM);
  f.SetnChannels(channels);
  f.SetnSamplesPerSec(samples_per_sec);
  f.SetnAvgBytesPerSec(samples_per_sec * align);
  f.SetnBlockAlign(align);
  f.SetwBitsPerSample(bits_per_sample);
  f.SetcbSize(0);
  return f;
}

TdeWaveFormat TdeWaveFormat::Gsm610(std::uint32_t samples_per_sec) {
  TdeWaveFormat f;
  f.SetwFormatTag(WAVE_FORMAT_GSM610);
  f.SetnChannels(1);
  f.SetnSamplesPerSec(samples_per_sec);
  // Whole bytes per second of 65-byte blocks that each carry 320 samples, rounded down.
  f.SetnAvgBytesPerSec(static_cast<std::uint32_t>(std::uint64_t{samples_per_sec} *
                                                  kGsm610BlockAlign / kGsm610SamplesPerBlock));
  f.SetnBlockAlign(kGsm610BlockAlign);
  f.SetwBitsPerSample(0);
  f.SetcbSize(2);
  // 320 is stored low byte first; at 8000 Hz the data rate above is 8000 * 65 / 320 = 1625
  // bytes/s.
  f.CodecBytes()[0] = static_cast<std::uint8_t>(kGsm610SamplesPerBlock);
  f.CodecBytes()[1] = static_cast<std::uint8_t>(kGsm610SamplesPerBlock >> 8);
  return f;
}

}  // namespace corvane
