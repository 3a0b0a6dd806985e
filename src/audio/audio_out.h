#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_events.h"
#include "audio/audio_io.h"
#include "audio/audio_observer.h"
#include "audio/audio_subject.h"

namespace corvane {

// Plays the blocks of its AudioSource (or of direct Play calls) on its own stream of the
// default output device. After every Open the first BufferCount blocks are held back as a
// pre-roll; the next one writes them all, and from then on each block is written as it
// arrives. Once the device has played a block of exactly 1280 bytes, that block is handed
// on to the observers and OnAudioPlayed, so a level display follows what is heard. Blocks
// are private copies in recycled pool memory: steady-state playback allocates nothing.
class TdeAudioOut : public TdeAudioIO {
 public:
  // The only block size handed on once played: one captured buffer of the voice format.
  static constexpr std::uint32_t kPlayedBlockSize = 1280;

  explicit TdeAudioOut(WaveDevices& devices);
  ~TdeAudioOut() override;

  IdeAudioSubject* AsAudioSubject() override { return &subject_; }
  TdeAudioSubject& Subject() { return subject_; }

  TdeAudioComponent* AudioSource() const { return observer_.Source(); }
  void SetAudioSource(TdeAudioComponent* source) { observer_.SetSource(source); }

  std::uint32_t MaximumBuffers() const { return maximum_buffers_; }
  // Most blocks at the device at once after the pre-roll; 0 = no limit.
  // EACMAudioIOError "Cannot perform this action while active." while active.
  void SetMaximumBuffers(std::uint32_t count);
  void SetOnObserverError(TObserverErrorEvent handler) {
    subject_.SetErrorHandler(std::move(handler));
  }

  TBufferEvent OnAudioPlayed;

  // Queues one block. EACMAudioIOError "Cannot perform this action while not active." when
  // closed. Empty blocks are dropped, and so are blocks beyond MaximumBuffers (and blocks
  // of 4 GiB or more, which no device buffer can describe).
  void Play(const std::uint8_t* data, std::size_t size);

  std::uint8_t PrerollLeft() const { return preroll_left_; }
  std::uint32_t QueuedCount() const { return queued_count_; }
  std::size_t PendingCount() const { return pending_.size(); }

 protected:
  void OpenDevice() override;
  void CloseDevice() override;

 private:
  void SourceData(const std::uint8_t* data, std::size_t size);
  void WritePending();
  void BlockPlayed(WaveHeader& header);
  void Release(WaveHeader& header);

  std::unique_ptr<WaveOut> device_;
  std::uint32_t maximum_buffers_ = 0;
  std::uint8_t preroll_left_ = 0;
  std::uint32_t queued_count_ = 0;
  // Prepared blocks held back, in arrival order.
  std::vector<WaveHeader*> pending_;
  TdeAudioSubject subject_;
  TdeAudioObserver observer_;
};

}  // namespace corvane
