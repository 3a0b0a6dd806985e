#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/runtime/runtime.h"
#include "platform/wave/pcm_source.h"
#include "platform/wave/playback_recorder.h"
#include "platform/wave/wave_device.h"

namespace corvane {

// The calls of the wave devices, for injecting failures.
enum class WaveCall { kOpen, kPrepare, kUnprepare, kAddBuffer, kStart, kWrite, kReset, kClose };

// The wave devices of one simulated client, paced by its runtime's clock. The microphone
// hears the capture source (silence in the opened format while none is set); every output
// stream plays into the shared recorder, each under its own stream number (1, 2, ... in
// the order the streams were created).
class SimWaveDevices : public WaveDevices {
 public:
  explicit SimWaveDevices(Runtime& runtime) : runtime_(runtime) {}

  std::unique_ptr<WaveIn> CreateWaveIn() override;
  std::unique_ptr<WaveOut> CreateWaveOut() override;

  // The stream the microphone hears from now on; it goes on across closing and reopening.
  void SetCaptureSource(std::unique_ptr<PcmSource> source) { source_ = std::move(source); }
  PcmSource* CaptureSource() const { return source_.get(); }

  PlaybackRecorder& Recorder() { return recorder_; }
  const PlaybackRecorder& Recorder() const { return recorder_; }

  // The next `call` made by any device of this set returns `result` and does nothing else.
  void FailNext(WaveCall call, MMRESULT result) { faults_[call] = result; }
  // The injected result for `call`, consumed; nullopt when none is pending.
  std::optional<MMRESULT> TakeFault(WaveCall call);

  Runtime& runtime() const { return runtime_; }

 private:
  Runtime& runtime_;
  std::unique_ptr<PcmSource> source_;
  PlaybackRecorder recorder_;
  std::map<WaveCall, MMRESULT> faults_;
  int next_stream_ = 1;
};

}  // namespace corvane
