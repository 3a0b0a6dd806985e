#pragma once

#include <gtest/gtest.h>

#include "audio/wave_format.h"
#include "platform/runtime/sim_host.h"
#include "platform/runtime/sim_world.h"
#include "platform/wave/sim_wave_devices.h"

namespace corvane {

// One simulated host with its wave devices, on a virtual clock that starts at 0.
class SimAudioTest : public ::testing::Test {
 protected:
  // 16-bit mono PCM at 22050 Hz: the microphone and loudspeaker format.
  static TdeWaveFormat VoiceFormat() { return TdeWaveFormat::Pcm(1, 22050, 16); }
  static WaveFormat VoiceDeviceFormat() { return WaveFormat{kWaveFormatPcm, 1, 22050, 2, 16}; }
  // When the k-th 1280-byte buffer of voice audio is complete, counted from `start`.
  static Millis VoiceBufferDue(int k, Millis start = Millis(0)) {
    return start + Millis((1280LL * k * 1000 + 44099) / 44100);
  }

  // How many 1280-byte buffers of voice audio are complete `elapsed` after a start.
  static int VoiceBuffersBy(Millis elapsed) {
    return static_cast<int>(elapsed.count() * 44100 / 1000 / 1280);
  }

  SimWorld world_{7};
  SimHost& host_ = world_.AddHost("client", "10.0.0.1");
  SimWaveDevices devices_{host_};
};

}  // namespace corvane
