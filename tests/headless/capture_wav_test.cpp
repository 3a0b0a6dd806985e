/*
 * ToCaptureFormat must hand back 16-bit mono 22050 Hz audio exactly as it came. Tones at other
 * rates or with two channels must come out at 22050 samples per second, keeping their RMS up to
 * the last samples. Tone writes its input as little-endian 16-bit PCM, and Rms reads that output
 * back.
 */
#include "headless/capture_wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane {
namespace {

// `seconds` of a 440 Hz tone in 16-bit PCM of `channels` channels at `rate`.
WavAudio Tone(std::uint16_t channels, std::uint32_t rate, double seconds) {
  WavAudio audio{TdeWaveFormat::Pcm(channels, rate, 16), {}};
  // The frame count is truncated. At 22050 Hz, 0.1 s gives 2205 frames, and 1.0 s at 44100 Hz
  // gives 44100.
  const auto frames = static_cast<std::size_t>(rate * seconds);
  for (std::size_t i = 0; i < frames; ++i) {
    // An amplitude of 10000 keeps every sample well inside int16, so the RMS checks below see no
    // clipping.
    const auto v = static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * 440 * i / rate));
    for (int c = 0; c < channels; ++c) {
      // Each frame writes the same sample to every channel, low byte first. Mixing channels down
      // therefore keeps the tone's level.
      audio.data.push_back(static_cast<std::uint8_t>(v));
      audio.data.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
  }
  return audio;
}

double Rms(const std::vector<std::uint8_t>& pcm, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) {
    // The int16 cast restores the sign: bytes 0x18, 0xFC give -1000.
    const auto v = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
    sum += static_cast<double>(v) * v;
  }
  // The range must not be empty: with from equal to to, this divides by zero.
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(CaptureWav, KeepsTheMicrophoneFormatAsItIs) {
  const WavAudio audio = Tone(1, 22050, 0.1);
  EXPECT_EQ(ToCaptureFormat(audio), audio.data);
}

TEST(CaptureWav, ConvertsRateAndChannelsKeepingLengthAndLevel) {
  struct Case {
    std::uint16_t channels;
    std::uint32_t rate;
  };
  for (const Case c : {Case{2, 44100}, Case{1, 8000}, Case{2, 48000}}) {
    const std::vector<std::uint8_t> out = ToCaptureFormat(Tone(c.channels, c.rate, 1.0));
    // One second at any input rate must give exactly 22050 samples, that is 44100 bytes.
    ASSERT_EQ(out.size(), 2u * 22050) << c.rate;
    // The tone's RMS (10000 / sqrt 2) all the way to its end: nothing held back.
    EXPECT_NEAR(Rms(out, 2000, 20000), 7071, 300) << c.rate;
    // The last 1050 samples get a wider margin, but a tail left silent or faded would still fall
    // far below 7071.
    EXPECT_NEAR(Rms(out, 21000, 22050), 7071, 700) << c.rate;
  }
}

}  // namespace
}  // namespace corvane
