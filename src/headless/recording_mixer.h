#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/wave/playback_recorder.h"

namespace corvane {

// One track of everything the output streams played, 16-bit mono at 22050 Hz (the players'
// format): each block is placed at its play time and summed, saturating, with whatever other
// streams played then; where nothing played the track is silent. A block that follows its
// stream's previous block without a gap goes on at that block's last sample, so that the
// rounding of play times to milliseconds never opens a gap or an overlap inside a run.
class RecordingMixer {
 public:
  static constexpr std::uint32_t kRate = 22050;

  // `origin`: the time of the track's first sample.
  explicit RecordingMixer(Millis origin) : origin_(origin) {}

  // Mixes in one block of 16-bit samples; parts before the origin are cut off.
  void Add(const PlayedBlock& block);
  // Mixes in and forgets every block the recorder holds.
  void Drain(PlaybackRecorder& recorder);
  // Pads the track with silence up to `end`.
  void ExtendTo(Millis end);

  const std::vector<std::int16_t>& Samples() const { return samples_; }
  // The track as little-endian bytes.
  std::vector<std::uint8_t> Bytes() const;

 private:
  std::int64_t SampleAt(Millis time) const;

  struct StreamEnd {
    Millis time{0};
    std::int64_t sample = 0;
  };

  Millis origin_;
  std::vector<std::int16_t> samples_;
  std::map<int, StreamEnd> stream_ends_;
};

}  // namespace corvane
