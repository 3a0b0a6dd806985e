#pragma once

#include <QAudioSource>
#include <QIODevice>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/runtime/runtime.h"
#include "platform/wave/wave_buffer_queue.h"
#include "platform/wave/wave_device.h"

namespace corvane {

// The default input device through a QAudioSource in push mode. Qt hands over audio in
// chunks of its own sizes; they are poured into the queued buffers in order, and each
// buffer is reported once it holds exactly its length. Audio that arrives while no buffer
// is queued is dropped.
class QtWaveIn : public WaveIn {
 public:
  explicit QtWaveIn(Runtime& runtime) : queue_(runtime) {}
  ~QtWaveIn() override;

  MMRESULT Open(const WaveFormat& format, WaveDoneHandler done) override;
  MMRESULT Prepare(WaveHeader& header) override { return queue_.Prepare(header); }
  MMRESULT Unprepare(WaveHeader& header) override { return queue_.Unprepare(header); }
  MMRESULT AddBuffer(WaveHeader& header) override;
  MMRESULT Start() override;
  MMRESULT Reset() override;
  MMRESULT Close() override;

 private:
  void Drain();
  void Stop();

  WaveBufferQueue queue_;
  std::unique_ptr<QAudioSource> source_;
  QIODevice* io_ = nullptr;
  std::uint32_t fill_ = 0;  // bytes already in the first queued buffer
  std::array<char, 4096> scratch_{};
};

}  // namespace corvane
