#pragma once

// One voice buffer of speech-like sound (two tones), for the benchmarks of the voice paths,
// as the microphone gives it and as the encoder sends it.
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/audio_convertor.h"

namespace corvane::bench {

// 1280 bytes: 640 samples of 16-bit mono PCM at 22050 Hz.
inline std::vector<std::uint8_t> SpeechLikeBuffer() {
  std::vector<std::uint8_t> pcm(1280);
  for (std::size_t i = 0; i < 640; ++i) {
    const auto v = static_cast<std::int16_t>(8000 * std::sin(i * 0.07) + 3000 * std::sin(i * 0.31));
    pcm[2 * i] = static_cast<std::uint8_t>(v);
    pcm[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
  }
  return pcm;
}

// The buffer encoded: two 65-byte GSM blocks.
inline std::vector<std::uint8_t> GsmBytes() {
  TdeAudioConvertor encoder;
  encoder.SetFormatIn(TdeWaveFormat::Pcm(1, 22050, 16));
  encoder.SetFormatOut(TdeWaveFormat::Gsm610(22050));
  encoder.Open();
  const std::vector<std::uint8_t> pcm = SpeechLikeBuffer();
  encoder.Convert(pcm.data(), pcm.size());
  return {encoder.LastOutput(), encoder.LastOutput() + encoder.LastSize()};
}

}  // namespace corvane::bench
