#include "platform/wave/playback_recorder.h"

namespace corvane {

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
