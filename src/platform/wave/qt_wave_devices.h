#pragma once

#include <QAudioDevice>
#include <QAudioFormat>

#include "platform/runtime/runtime.h"
#include "platform/wave/wave_device.h"

namespace corvane {

// The wave devices of the desktop client on Qt Multimedia: the system's default input and
// output device (PulseAudio or PipeWire on Linux). Every WaveOut is its own output stream,
// mixed by the sound server. Needs a QCoreApplication and runs on its thread.
class QtWaveDevices : public WaveDevices {
 public:
  explicit QtWaveDevices(Runtime& runtime) : runtime_(runtime) {}
  std::unique_ptr<WaveIn> CreateWaveIn() override;
  std::unique_ptr<WaveOut> CreateWaveOut() override;

 private:
  Runtime& runtime_;
};

// The Qt format of a device PCM layout (8-bit unsigned or 16-bit signed samples).
QAudioFormat ToQtAudioFormat(const WaveFormat& format);
// MMSYSERR_BADDEVICEID when there is no such device, WAVERR_BADFORMAT when the layout is no
// device PCM or the device cannot take it, MMSYSERR_NOERROR otherwise.
MMRESULT CheckQtDevice(const QAudioDevice& device, const WaveFormat& format);

}  // namespace corvane
