/*
 * Builds the mixed track. Drain feeds each recorded block to Add. Add turns the block's start time
 * into a sample index, or continues the stream's run where its previous block ended, and sums the
 * block's little-endian samples into the track with saturation. ExtendTo pads the track and Bytes
 * serialises it.
 */
#include "headless/recording_mixer.h"

#include <algorithm>

namespace corvane {

std::int64_t RecordingMixer::SampleAt(Millis time) const {
  // Rounds the millisecond offset to the nearest sample: 10 ms gives (220500 + 500) / 1000 = 221.
  return ((time - origin_).count() * std::int64_t{kRate} + 500) / 1000;
}

void RecordingMixer::Add(const PlayedBlock& block) {
  const std::size_t count = block.data.size() / 2;
  std::int64_t first = SampleAt(block.start);
  const auto previous = stream_ends_.find(block.stream);
  // A block that starts exactly when the same stream's last block ended goes on at that block's
  // recorded end sample, not at its own rounded start.
  if (previous != stream_ends_.end() && previous->second.time == block.start) {
    first = previous->second.sample;
  }
  stream_ends_[block.stream] = {block.end, first + static_cast<std::int64_t>(count)};

  const std::int64_t end = first + static_cast<std::int64_t>(count);
  // A block ending at or before the origin adds nothing; a block that straddles the origin starts
  // the loop at sample 0, which skips its earlier bytes.
  if (end <= 0) return;
  if (static_cast<std::size_t>(end) > samples_.size()) samples_.resize(end, 0);
  for (std::int64_t i = std::max<std::int64_t>(first, 0); i < end; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - first) * 2;
    // Two bytes per sample, low byte first, read as a signed 16-bit value.
    const auto sample = static_cast<std::int16_t>(block.data[at] | (block.data[at + 1] << 8));
    const std::int32_t sum = samples_[i] + sample;
    // The sum is taken in 32 bits and clamped, so 30000 + 10000 gives 32767 instead of wrapping.
    samples_[i] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
  }
}

void RecordingMixer::Drain(PlaybackRecorder& recorder) {
  for (const PlayedBlock& block : recorder.Blocks()) Add(block);
  // Clearing after mixing keeps a later Drain from adding the same blocks twice.
  recorder.Clear();
}

void RecordingMixer::ExtendTo(Millis end) {
  const std::int64_t length = SampleAt(end);
  if (length > 0 && static_cast<std::size_t>(length) > samples_.size()) {
    samples_.resize(length, 0);
  }
}

std::vector<std::uint8_t> RecordingMixer::Bytes() const {
  std::vector<std::uint8_t> bytes(samples_.size() * 2);
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    // The cast to unsigned gives the two's-complement bytes: -2 becomes 0xFFFE and is written FE
    // then FF.
    const auto value = static_cast<std::uint16_t>(samples_[i]);
    bytes[2 * i] = static_cast<std::uint8_t>(value);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  return bytes;
}

}  // namespace corvane
