#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/wave/one_shot_timer.h"
#include "platform/wave/pcm_source.h"
#include "platform/wave/sim_wave_devices.h"
#include "platform/wave/wave_buffer_queue.h"
#include "platform/wave/wave_device.h"

namespace corvane {

// A simulated microphone. From Start on, the capture source is heard at the format's byte
// rate on the runtime's clock: each queued buffer is complete at the virtual time its last
// byte was heard (1280 bytes of 22050 Hz mono 16-bit: every 29 or 30 ms, 29.02 ms on
// average), and what is heard while no buffer is queued is lost, as on a real device.
class SimWaveIn : public WaveIn {
 public:
  explicit SimWaveIn(SimWaveDevices& devices);

  MMRESULT Open(const WaveFormat& format, WaveDoneHandler done) override;
  MMRESULT Prepare(WaveHeader& header) override;
  MMRESULT Unprepare(WaveHeader& header) override;
  MMRESULT AddBuffer(WaveHeader& header) override;
  MMRESULT Start() override;
  MMRESULT Reset() override;
  MMRESULT Close() override;

 private:
  std::uint64_t PositionAt(Millis time) const;
  Millis TimeOfPosition(std::uint64_t position) const;
  void Hear(std::span<std::uint8_t> out);
  void Pump();
  void Reschedule();

  SimWaveDevices& devices_;
  WaveBufferQueue queue_;
  OneShotTimer timer_;
  WaveFormat format_;
  std::optional<SilenceSource> silence_;
  bool started_ = false;
  Millis start_time_{0};
  std::uint64_t position_ = 0;  // bytes heard since Start
  std::uint32_t fill_ = 0;      // bytes already in the first queued buffer
  std::array<std::uint8_t, 1024> scratch_{};
};

}  // namespace corvane
