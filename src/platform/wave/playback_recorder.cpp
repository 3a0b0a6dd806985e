/*
 * Records played blocks while enabled and returns per-stream copies of them, filtered by stream in
 * the order they were recorded.
 */
#include "platform/wave/playback_recorder.h"

namespace corvane {

void PlaybackRecorder::Add(int stream, Millis start, Millis end, bool complete,
                           std::span<const std::uint8_t> data) {
  // While disabled, the span is not copied at all.
  if (!enabled_) return;
  blocks_.push_back(PlayedBlock{stream, start, end, complete,
                                std::vector<std::uint8_t>(data.begin(), data.end())});
}

std::vector<PlayedBlock> PlaybackRecorder::StreamBlocks(int stream) const {
  std::vector<PlayedBlock> out;
  for (const PlayedBlock& block : blocks_) {
    if (block.stream == stream) out.push_back(block);
  }
  return out;
}

std::vector<std::uint8_t> PlaybackRecorder::StreamBytes(int stream) const {
  std::vector<std::uint8_t> out;
  for (const PlayedBlock& block : blocks_) {
    if (block.stream == stream) out.insert(out.end(), block.data.begin(), block.data.end());
  }
  return out;
}

}  // namespace corvane
