#pragma once

#include <cstdint>

#include "platform/wave/one_shot_timer.h"
#include "platform/wave/sim_wave_devices.h"
#include "platform/wave/wave_buffer_queue.h"
#include "platform/wave/wave_device.h"

namespace corvane {

// A simulated output stream. Written buffers play one after another at the format's byte
// rate on the runtime's clock; a buffer written while the stream is idle starts at once.
// Each buffer is reported finished at the virtual time its last byte has played, and goes
// into the recorder with the times it started and ended.
class SimWaveOut : public WaveOut {
 public:
  SimWaveOut(SimWaveDevices& devices, int stream);

  MMRESULT Open(const WaveFormat& format, WaveDoneHandler done) override;
  MMRESULT Prepare(WaveHeader& header) override;
  MMRESULT Unprepare(WaveHeader& header) override;
  MMRESULT Write(WaveHeader& header) override;
  MMRESULT Reset() override;
  MMRESULT Close() override;

  int Stream() const { return stream_; }

 private:
  Millis TimeOfRunBytes(std::uint64_t bytes) const;
  void ScheduleHead();
  void HeadPlayed();

  SimWaveDevices& devices_;
  int stream_;
  WaveBufferQueue queue_;
  OneShotTimer timer_;
  WaveFormat format_;
  bool playing_ = false;
  Millis run_start_{0};          // when the current run of back-to-back buffers began
  std::uint64_t run_bytes_ = 0;  // bytes of the run already played
};

}  // namespace corvane
