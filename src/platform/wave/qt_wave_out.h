#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/wave/wave_buffer_queue.h"
#include "platform/wave/wave_device.h"

namespace corvane {

// One output stream on the default output device through a QAudioSink in push mode.
// Written buffers are fed to the sink as it takes them; a buffer counts as finished when the
// sink reports (processedUSecs) that it has played past the buffer's last byte, not when
// Qt has merely accepted the bytes, so buffers come back at the pace they are heard.
class QtWaveOut : public WaveOut {
 public:
  explicit QtWaveOut(Runtime& runtime);
  ~QtWaveOut() override;

  MMRESULT Open(const WaveFormat& format, WaveDoneHandler done) override;
  MMRESULT Prepare(WaveHeader& header) override { return queue_.Prepare(header); }
  MMRESULT Unprepare(WaveHeader& header) override { return queue_.Unprepare(header); }
  MMRESULT Write(WaveHeader& header) override;
  MMRESULT Reset() override;
  MMRESULT Close() override;

 private:
  void Feed();
  void Poll();
  void DropSink();

  WaveBufferQueue queue_;
  QAudioDevice device_;
  QAudioFormat qt_format_;
  WaveFormat format_;
  std::unique_ptr<QAudioSink> sink_;
  QIODevice* io_ = nullptr;
  QTimer poll_;
  // For every queued buffer, in queue order: the sink position (bytes since the sink
  // started) at which it has been played to the end.
  std::vector<std::uint64_t> ends_;
  std::uint64_t written_ = 0;   // bytes given to the sink since it started
  std::size_t feed_index_ = 0;  // first queued buffer not yet given to the sink in full
  std::uint32_t feed_offset_ = 0;
};

}  // namespace corvane
