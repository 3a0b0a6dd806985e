/*
 * Creates the simulated devices of this set and hands out injected faults, each answering a single
 * call.
 */
#include "platform/wave/sim_wave_devices.h"

#include "platform/wave/sim_wave_in.h"
#include "platform/wave/sim_wave_out.h"

namespace corvane {

std::unique_ptr<WaveIn> SimWaveDevices::CreateWaveIn() {
  return std::make_unique<SimWaveIn>(*this);
}

std::unique_ptr<WaveOut> SimWaveDevices::CreateWaveOut() {
  return std::make_unique<SimWaveOut>(*this, next_stream_++);
}

std::optional<MMRESULT> SimWaveDevices::TakeFault(WaveCall call) {
  auto it = faults_.find(call);
  if (it == faults_.end()) return std::nullopt;
  const MMRESULT result = it->second;
  // Erasing the entry makes the fault answer only the next such call.
  faults_.erase(it);
  return result;
}

}  // namespace corvane
