#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/wave/wave_types.h"

namespace corvane {

// What simulated output streams played: every block that began playing, with the virtual
// times at which it started and stopped. A block cut short by a reset keeps only the bytes
// played before it, with complete = false and the time of the reset as its end.
struct PlayedBlock {
  int stream = 0;
  Millis start{0};
  Millis end{0};
  bool complete = true;
  std::vector<std::uint8_t> data;
};

// Keeps a copy of every block, which costs an allocation per block: a recorder that is
// switched off keeps nothing, for runs that only need the audio to flow (benchmarks, long
// soak runs).
class PlaybackRecorder {
 public:
  void Add(PlayedBlock block) {
    if (enabled_) blocks_.push_back(std::move(block));
  }
  // Copies the bytes only when the recorder is on.
  void Add(int stream, Millis start, Millis end, bool complete, std::span<const std::uint8_t> data);
  bool Enabled() const { return enabled_; }
  // Switching off keeps what is recorded so far.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  const std::vector<PlayedBlock>& Blocks() const { return blocks_; }
  // The blocks of one stream, in playing order.
  std::vector<PlayedBlock> StreamBlocks(int stream) const;
  // The bytes one stream played, in order.
  std::vector<std::uint8_t> StreamBytes(int stream) const;
  void Clear() { blocks_.clear(); }

 private:
  std::vector<PlayedBlock> blocks_;
  bool enabled_ = true;
};

}  // namespace corvane
