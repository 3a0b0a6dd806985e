/*
 * Creates the Qt-backed input and output on the shared runtime. It also maps a wave format to a Qt
 * format and checks that a device can take it.
 */
#include "platform/wave/qt_wave_devices.h"

#include "platform/wave/qt_wave_in.h"
#include "platform/wave/qt_wave_out.h"

namespace corvane {

std::unique_ptr<WaveIn> QtWaveDevices::CreateWaveIn() {
  return std::make_unique<QtWaveIn>(runtime_);
}

std::unique_ptr<WaveOut> QtWaveDevices::CreateWaveOut() {
  return std::make_unique<QtWaveOut>(runtime_);
}

QAudioFormat ToQtAudioFormat(const WaveFormat& format) {
  QAudioFormat qt;
  qt.setSampleRate(static_cast<int>(format.samples_per_sec));
  qt.setChannelCount(format.channels);
  // Any width other than 8 bits is mapped to Int16.
  qt.setSampleFormat(format.bits_per_sample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  return qt;
}

MMRESULT CheckQtDevice(const QAudioDevice& device, const WaveFormat& format) {
  if (device.isNull()) return MMSYSERR_BADDEVICEID;
  // Formats that are not device PCM are rejected before the device is asked.
  if (!IsDevicePcm(format) || !device.isFormatSupported(ToQtAudioFormat(format))) {
    return WAVERR_BADFORMAT;
  }
  return MMSYSERR_NOERROR;
}

}  // namespace corvane
