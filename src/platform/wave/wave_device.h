#pragma once

#include <memory>

#include "platform/wave/wave_types.h"

namespace corvane {

// The default input device, in the shape of a classic wave-input service: open with a
// format, queue buffers, start; every queued buffer comes back through the done handler
// once it is full (bytes_recorded = buffer_length) or when Reset gives it back.
// Every call returns MMSYSERR_NOERROR or an MMRESULT error.
class WaveIn {
 public:
  virtual ~WaveIn() = default;

  // MMSYSERR_ALLOCATED when already open; WAVERR_BADFORMAT for a format the device cannot
  // record; MMSYSERR_BADDEVICEID when there is no input device.
  virtual MMRESULT Open(const WaveFormat& format, WaveDoneHandler done) = 0;
  virtual MMRESULT Prepare(WaveHeader& header) = 0;
  // WAVERR_STILLPLAYING while the device still holds the buffer.
  virtual MMRESULT Unprepare(WaveHeader& header) = 0;
  // WAVERR_UNPREPARED for a header that was not prepared.
  virtual MMRESULT AddBuffer(WaveHeader& header) = 0;
  virtual MMRESULT Start() = 0;
  // Stops recording and returns every queued buffer, the one being filled with what it holds.
  virtual MMRESULT Reset() = 0;
  // WAVERR_STILLPLAYING while buffers are queued. Buffers reported after Close, Reset's
  // included, never reach the done handler.
  virtual MMRESULT Close() = 0;
};

// The default output device, in the shape of a classic wave-output service: written buffers
// play in write order without gaps while more are queued, and each comes back through the
// done handler once it has actually been played, or when Reset stops playback.
class WaveOut {
 public:
  virtual ~WaveOut() = default;

  virtual MMRESULT Open(const WaveFormat& format, WaveDoneHandler done) = 0;
  virtual MMRESULT Prepare(WaveHeader& header) = 0;
  virtual MMRESULT Unprepare(WaveHeader& header) = 0;
  // Playback starts with the first write.
  virtual MMRESULT Write(WaveHeader& header) = 0;
  // Stops playback at once and returns every written buffer.
  virtual MMRESULT Reset() = 0;
  virtual MMRESULT Close() = 0;
};

// Makes the devices of one client: every WaveOut is its own output stream, mixed by the
// sound system.
class WaveDevices {
 public:
  virtual ~WaveDevices() = default;
  virtual std::unique_ptr<WaveIn> CreateWaveIn() = 0;
  virtual std::unique_ptr<WaveOut> CreateWaveOut() = 0;
};

}  // namespace corvane
