/*
 * Records from the default Qt input into queued headers. Open checks the device and builds the
 * QAudioSource. Start opens the pull stream and connects readyRead to Drain. Drain fills the front
 * header from fill_ onward and finishes it when full. Reset and Close stop the stream; Reset first
 * drains what is pending and hands back the partly filled header.
 */
#include "platform/wave/qt_wave_in.h"

#include <QMediaDevices>
#include <utility>

#include "platform/wave/qt_wave_devices.h"

namespace corvane {

QtWaveIn::~QtWaveIn() {
  Stop();
}

MMRESULT QtWaveIn::Open(const WaveFormat& format, WaveDoneHandler done) {
  // A second Open without Close is refused.
  if (queue_.IsOpen()) return MMSYSERR_ALLOCATED;
  // The default input as the media devices name it: QAudioDevice::isDefault is not reliable
  // for inputs.
  const QAudioDevice device = QMediaDevices::defaultAudioInput();
  if (const MMRESULT check = CheckQtDevice(device, format); check != MMSYSERR_NOERROR) {
    return check;
  }
  const MMRESULT result = queue_.Open(std::move(done));
  if (result != MMSYSERR_NOERROR) return result;
  source_ = std::make_unique<QAudioSource>(device, ToQtAudioFormat(format));
  // fill_ is the number of bytes already written into the front header.
  fill_ = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT QtWaveIn::AddBuffer(WaveHeader& header) {
  const MMRESULT result = queue_.Add(header);
  if (result == MMSYSERR_NOERROR) header.bytes_recorded = 0;
  return result;
}

MMRESULT QtWaveIn::Start() {
  if (!queue_.IsOpen()) return MMSYSERR_INVALHANDLE;
  // Starting again while the stream runs does nothing.
  if (io_ != nullptr) return MMSYSERR_NOERROR;
  // Ask the server for chunks of about one buffer, so that buffers come back evenly
  // instead of in bursts.
  if (!queue_.Empty()) source_->setBufferSize(queue_.Front().buffer_length);
  io_ = source_->start();
  if (io_ == nullptr || source_->error() != QAudio::NoError) {
    source_->stop();
    io_ = nullptr;
    return source_->error() == QAudio::OpenError ? MMSYSERR_ALLOCATED : MMSYSERR_ERROR;
  }
  // The connection has source_ as its context, so it cannot outlive the source.
  QObject::connect(io_, &QIODevice::readyRead, source_.get(), [this] { Drain(); });
  return MMSYSERR_NOERROR;
}

MMRESULT QtWaveIn::Reset() {
  if (!queue_.IsOpen()) return MMSYSERR_INVALHANDLE;
  // Data the device already delivered goes into the buffers before the stream stops.
  if (io_ != nullptr) Drain();
  Stop();
  // The partly filled front header reports what it holds before every header is finished.
  if (!queue_.Empty()) queue_.Front().bytes_recorded = fill_;
  fill_ = 0;
  queue_.FinishAll();
  return MMSYSERR_NOERROR;
}

MMRESULT QtWaveIn::Close() {
  const MMRESULT result = queue_.Close();
  if (result != MMSYSERR_NOERROR) return result;
  Stop();
  source_.reset();
  return MMSYSERR_NOERROR;
}

void QtWaveIn::Stop() {
  if (io_ == nullptr) return;
  QObject::disconnect(io_, nullptr, source_.get(), nullptr);
  source_->stop();
  io_ = nullptr;
}

void QtWaveIn::Drain() {
  while (io_ != nullptr) {
    if (queue_.Empty()) {
      // With no header queued, incoming data is read into scratch and thrown away, so the device
      // does not back up.
      if (io_->read(scratch_.data(), static_cast<qint64>(scratch_.size())) <= 0) return;
      continue;
    }
    WaveHeader& head = queue_.Front();
    const qint64 n = io_->read(reinterpret_cast<char*>(head.data) + fill_,
                               static_cast<qint64>(head.buffer_length - fill_));
    if (n <= 0) return;
    fill_ += static_cast<std::uint32_t>(n);
    // Only a full header is finished here; a partial one waits for more data or for Reset.
    if (fill_ == head.buffer_length) {
      head.bytes_recorded = head.buffer_length;
      fill_ = 0;
      queue_.FinishFront();
    }
  }
}

}  // namespace corvane
