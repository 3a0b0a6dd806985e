/*
 * RecordingMixer lays 16-bit blocks on one 22050 Hz timeline that starts at its origin. Each block
 * lands at the sample its start time gives, and gaps stay silent. Blocks of different streams at
 * the same time are summed with saturation. What lies before the origin is dropped. Block writes
 * samples as little-endian bytes, as a player's output would arrive.
 */
#include "headless/recording_mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane {
namespace {

PlayedBlock Block(int stream, long long start_ms, long long end_ms, std::vector<std::int16_t> s) {
  PlayedBlock block{stream, Millis(start_ms), Millis(end_ms), true, {}};
  for (std::int16_t v : s) {
    block.data.push_back(static_cast<std::uint8_t>(v));
    block.data.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
  }
  return block;
}

TEST(RecordingMixer, PlacesBlocksByPlayTimeWithSilenceBetween) {
  RecordingMixer mixer(Millis(1000));
  mixer.Add(Block(1, 1000, 1001, {5, 6}));
  // A start 100 ms after the origin is 100 × 22.05 = sample 2205.
  mixer.Add(Block(1, 1100, 1101, {7}));  // 100 ms later: sample 2205
  mixer.ExtendTo(Millis(1200));
  const auto& s = mixer.Samples();
  // ExtendTo(1200) pads with silence to 200 ms past the origin, which is 4410 samples.
  ASSERT_EQ(s.size(), 4410u);
  EXPECT_EQ(s[0], 5);
  EXPECT_EQ(s[1], 6);
  EXPECT_EQ(s[2], 0);
  EXPECT_EQ(s[2204], 0);
  EXPECT_EQ(s[2205], 7);
}

TEST(RecordingMixer, RunOfBlocksStaysContiguousDespiteMillisecondRounding) {
  // 640 samples last 29.02 ms: the second block's start is rounded to 30 ms, the third to
  // 59 ms, but the stream played them back to back.
  RecordingMixer mixer(Millis(0));
  mixer.Add(Block(1, 0, 30, std::vector<std::int16_t>(640, 1)));
  mixer.Add(Block(1, 30, 59, std::vector<std::int16_t>(640, 2)));
  mixer.Add(Block(1, 59, 88, std::vector<std::int16_t>(640, 3)));
  const auto& s = mixer.Samples();
  // The result is 3 × 640 samples with no gap. Placing the second block at 30 ms by time alone
  // would start it at sample 661, leaving 21 zeros.
  ASSERT_EQ(s.size(), 1920u);
  EXPECT_EQ(s[639], 1);
  EXPECT_EQ(s[640], 2);
  EXPECT_EQ(s[1280], 3);
}

TEST(RecordingMixer, SumsStreamsSaturatingAndCutsBeforeOrigin) {
  RecordingMixer mixer(Millis(100));
  mixer.Add(Block(1, 100, 101, {30000, -30000, 100}));
  mixer.Add(Block(2, 100, 101, {30000, -30000, -300}));
  mixer.Add(Block(3, 0, 100, std::vector<std::int16_t>(2205, 9)));  // wholly before the origin
  const auto& s = mixer.Samples();
  // Block 3 ends exactly at the origin, so it adds nothing and the length stays 3.
  ASSERT_EQ(s.size(), 3u);
  // 30000 + 30000 clamps to 32767, -60000 clamps to -32768, and 100 - 300 gives -200.
  EXPECT_EQ(s[0], 32767);
  EXPECT_EQ(s[1], -32768);
  EXPECT_EQ(s[2], -200);
}

TEST(RecordingMixer, DrainEmptiesTheRecorderAndBytesAreLittleEndian) {
  PlaybackRecorder recorder;
  recorder.Add(Block(1, 0, 1, {0x0102, -2}));
  RecordingMixer mixer(Millis(0));
  // Drain takes every block out of the recorder, leaving it empty.
  mixer.Drain(recorder);
  EXPECT_TRUE(recorder.Blocks().empty());
  // 0x0102 becomes 02 01, and -2 becomes FE FF.
  EXPECT_EQ(mixer.Bytes(), (std::vector<std::uint8_t>{0x02, 0x01, 0xFE, 0xFF}));
}

}  // namespace
}  // namespace corvane
