#pragma once

#include <memory>

#include "platform/wave/wave_device.h"

namespace corvane {

// The microphone of one set of wave devices and the output streams of another: a file for
// the microphone and the speakers for playback, or the other way round.
class SplitWaveDevices : public WaveDevices {
 public:
  // Both must outlive this set.
  SplitWaveDevices(WaveDevices& input, WaveDevices& output) : input_(input), output_(output) {}
  std::unique_ptr<WaveIn> CreateWaveIn() override { return input_.CreateWaveIn(); }
  std::unique_ptr<WaveOut> CreateWaveOut() override { return output_.CreateWaveOut(); }

 private:
  WaveDevices& input_;
  WaveDevices& output_;
};

}  // namespace corvane
