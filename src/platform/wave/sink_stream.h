#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/wave/byte_ring.h"
#include "platform/wave/wave_types.h"

namespace corvane {

// One output stream of the sound server, run on the audio thread: a QAudioSink in pull mode
// that plays the bytes of a ByteRing as they come, and silence whenever the ring is empty
// (and for a short lead-in at its start, since the sound server may cut the first
// milliseconds of a stream that joins a running output). So the stream never runs dry and
// never waits for the sound server to prebuffer again.
//
// It tells how far the ring's bytes have been heard: the sink's played position
// (processedUSecs) translated through the stretches of the stream that came from the ring.
// Heard and Broken may be read from any thread; everything else runs on the audio thread.
class SinkStream {
 public:
  struct Setup {
    QAudioDevice device;
    QAudioFormat format;
    std::uint32_t bytes_per_second = 0;
    std::uint32_t buffer_bytes = 0;   // the sink's buffer asked for
    std::uint32_t lead_in_bytes = 0;  // silence the stream starts with
    std::uint8_t silence = 0;         // the byte of a silent sample
  };

  explicit SinkStream(ByteRing& ring) : ring_(ring) {}
  ~SinkStream();
  SinkStream(const SinkStream&) = delete;
  SinkStream& operator=(const SinkStream&) = delete;

  // Starts the stream on the ring from its first byte. MMSYSERR_ALLOCATED when the device
  // is busy, MMSYSERR_ERROR when it did not start.
  MMRESULT Start(const Setup& setup);
  // Stops the stream; nothing reads the ring afterwards.
  void Stop();

  // Bytes of the ring the sink has played since Start.
  std::uint64_t Heard() const { return heard_.load(std::memory_order_acquire); }
  // True once the stream broke (the sound server went away): nothing more will play.
  bool Broken() const { return broken_.load(std::memory_order_acquire); }

 private:
  // What the sink reads from.
  class PullDevice : public QIODevice {
   public:
    explicit PullDevice(SinkStream& owner) : owner_(owner) {}
    bool isSequential() const override { return true; }

   protected:
    qint64 readData(char* data, qint64 max_size) override { return owner_.Pull(data, max_size); }
    qint64 writeData(const char*, qint64) override { return -1; }

   private:
    SinkStream& owner_;
  };

  // A stretch of the stream that came from the ring: stream bytes [stream, stream + length)
  // are ring bytes [ring, ring + length).
  struct Stretch {
    std::uint64_t stream = 0;
    std::uint64_t ring = 0;
    std::uint64_t length = 0;
  };
  // Enough for every stretch the sink's buffer can hold: one per read of the sink at most.
  static constexpr std::size_t kStretches = 64;

  qint64 Pull(char* data, qint64 max_size);
  void AddStretch(std::uint64_t stream, std::uint64_t ring, std::uint64_t length);
  // Moves the heard position up to what the sink has played, and notices a broken stream.
  void Check();

  ByteRing& ring_;
  Setup setup_;
  std::unique_ptr<PullDevice> pull_;  // outlives the sink that reads from it
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<QTimer> check_;
  std::array<Stretch, kStretches> stretches_{};  // a ring of its own, oldest first
  std::size_t first_stretch_ = 0;
  std::size_t stretch_count_ = 0;
  std::uint64_t pulled_ = 0;  // bytes handed to the sink since Start, silence included
  std::atomic<std::uint64_t> heard_{0};
  std::atomic<bool> broken_{false};
};

}  // namespace corvane
