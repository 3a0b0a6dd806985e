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

// One output stream on the default output device through a QAudioSink in pull mode.
//
// The first write starts the stream, and from then until Reset or Close it runs without a
// break: the sink pulls the queued buffers in order from a small device of ours, and
// silence whenever none is queued (and for 50 ms before the first, since the sound server
// may cut the start of a new stream). So the stream never runs dry, never waits for the
// sound server to prebuffer again, and a block that comes after a pause is heard within
// the sink's short buffer (about 100 ms).
//
// Each buffer's end is the stream position (bytes pulled since the stream started, silence
// included) at which its last byte was handed to the sink. The buffer is finished once the
// sink's played position (processedUSecs of the running stream) has reached that end, so
// buffers come back at the pace they are heard, not when Qt has taken their bytes.
//
// Qt calls the pull device on the thread that owns the sink, which is the thread of the
// runtime's loop that makes every other call here (the sink is made in Write): the queue
// and the positions are touched by one thread only and need no lock.
//
// When the stream breaks (the sound server went away), no buffer counts as played: they
// all stay queued. The next Write starts a new stream, which plays them from the start of
// the first one, in order, before the new one; Reset returns them without playing them.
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
  // What the sink reads from: the queued buffers, then silence.
  class PullDevice : public QIODevice {
   public:
    explicit PullDevice(QtWaveOut& owner) : owner_(owner) {}
    bool isSequential() const override { return true; }

   protected:
    qint64 readData(char* data, qint64 max_size) override { return owner_.Pull(data, max_size); }
    qint64 writeData(const char*, qint64) override { return -1; }

   private:
    QtWaveOut& owner_;
  };

  MMRESULT StartSink();
  bool SinkBroken() const;
  int Silence() const;
  qint64 Pull(char* data, qint64 max_size);
  void Poll();
  void DropSink();

  WaveBufferQueue queue_;
  QAudioDevice device_;
  QAudioFormat qt_format_;
  WaveFormat format_;
  PullDevice pull_{*this};  // outlives the sink that reads from it
  std::unique_ptr<QAudioSink> sink_;
  QTimer poll_;
  // For every queued buffer handed to the sink in full, in queue order: the stream position
  // at which it has been played to the end.
  std::vector<std::uint64_t> ends_;
  std::uint64_t pulled_ = 0;    // bytes handed to the sink since the stream started
  std::uint64_t lead_in_ = 0;   // bytes of silence the stream starts with
  std::size_t feed_index_ = 0;  // first queued buffer not yet handed to the sink in full
  std::uint32_t feed_offset_ = 0;
};

}  // namespace corvane
