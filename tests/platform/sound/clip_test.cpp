/*
 * Checks the built-in sound clips. Each table entry is parsed as a WAV and must be mono PCM with
 * the listed rate and sample size, a length inside its range, and a peak above a fifth of full
 * scale. Indexes outside the table give an empty clip.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "audio/wav_file.h"
#include "platform/sound/clip_player.h"
#include "shell/sound_player.h"

namespace corvane {
namespace {

// ParseWav reads the QByteArray's bytes in place through a span.
WavAudio Parse(const QByteArray& image) {
  return ParseWav(std::span(reinterpret_cast<const std::uint8_t*>(image.constData()),
                            static_cast<std::size_t>(image.size())));
}

// The loudest sample of a clip as a share of full scale.
double Peak(const WavAudio& audio) {
  int peak = 0;
  // 8-bit PCM is unsigned and centred on 128, so the distance from 128 is scaled by 256 to the
  // 16-bit range. For example, a sample of 0 gives 128 × 256 = 32768, a peak of 1.0.
  if (audio.format.wBitsPerSample() == 8) {
    for (std::uint8_t s : audio.data) peak = std::max(peak, std::abs(int{s} - 128) * 256);
  } else {
    for (std::size_t i = 0; i + 1 < audio.data.size(); i += 2) {
      // 16-bit samples are little-endian signed pairs; a trailing odd byte is skipped.
      const auto s = static_cast<std::int16_t>(audio.data[i] | audio.data[i + 1] << 8);
      peak = std::max(peak, std::abs(int{s}));
    }
  }
  return peak / 32768.0;
}

TEST(BuiltInClipsTest, EachClipIsAnAudibleMonoPcmWaveOfItsOwnFormatAndLength) {
  struct Case {
    TSound sound;
    std::uint32_t rate;
    std::uint16_t bits;
    double min_seconds, max_seconds;
  };
  const Case cases[] = {
      {TSound::Click, 22050, 16, 0.02, 0.04},
      {TSound::NewClient, 44100, 16, 0.5, 0.5},
      {TSound::Bye, 8000, 16, 0.36, 0.40},
      {TSound::Calc, 22050, 8, 0.70, 0.76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sound));
    const WavAudio audio = Parse(BuiltInClip(static_cast<int>(c.sound)));
    EXPECT_EQ(audio.format.wFormatTag(), TdeWaveFormat::WAVE_FORMAT_PCM);
    EXPECT_EQ(audio.format.nChannels(), 1);
    EXPECT_EQ(audio.format.nSamplesPerSec(), c.rate);
    EXPECT_EQ(audio.format.wBitsPerSample(), c.bits);
    // Seconds are bytes ÷ bytes per frame ÷ rate. For example, 6080 bytes of 16-bit mono at 8000
    // Hz is 3040 frames, or 0.38 s.
    const double seconds = double(audio.data.size()) / audio.format.nBlockAlign() / c.rate;
    EXPECT_GE(seconds, c.min_seconds);
    EXPECT_LE(seconds, c.max_seconds);
    EXPECT_GT(Peak(audio), 0.2);
  }
}

TEST(BuiltInClipsTest, NumbersOutsideTheTableHaveNoClip) {
  for (int index : {-1, 4, 1000}) EXPECT_TRUE(BuiltInClip(index).isEmpty()) << index;
}

}  // namespace
}  // namespace corvane
