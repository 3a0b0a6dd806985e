#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio/audio_events.h"
#include "audio/audio_io.h"
#include "audio/audio_subject.h"

namespace corvane {

// Records from the default input device in a ring of BufferCount buffers of BufferSize
// bytes and delivers every filled buffer, first to its audio observers and then to
// OnAudioRecorded, on the runtime's loop in the order the device filled them. Each buffer
// goes straight back to the device after its delivery, so the same buffers circulate for as
// long as the device is open and recording allocates nothing.
//
// A buffer whose delivery raised (an observer or OnAudioRecorded) goes back to the device
// all the same before the exception leaves the handler: a failing consumer costs that one
// buffer's audio, never the microphone.
class TdeAudioIn : public TdeAudioIO {
 public:
  static constexpr std::uint8_t kDefaultBufferCount = 4;
  static constexpr std::uint32_t kDefaultBufferSize = 22050;

  explicit TdeAudioIn(WaveDevices& devices);
  ~TdeAudioIn() override;

  IdeAudioSubject* AsAudioSubject() override { return &subject_; }
  TdeAudioSubject& Subject() { return subject_; }

  // EACMAudioIOError "Invalid input buffer size." below 2.
  void SetBufferCount(std::uint8_t count) override;
  std::uint32_t BufferSize() const { return buffer_size_; }
  // EACMAudioIOError "Cannot perform this action while active." while active.
  void SetBufferSize(std::uint32_t size);
  // At Open, cut BufferSize down to whole sample frames.
  bool AutoAdjustBufferSize() const { return auto_adjust_buffer_size_; }
  void SetAutoAdjustBufferSize(bool value) { auto_adjust_buffer_size_ = value; }
  void SetOnObserverError(TObserverErrorEvent handler) {
    subject_.SetErrorHandler(std::move(handler));
  }

  TBufferEvent OnAudioRecorded;

  // The buffer most recently delivered (valid during its delivery).
  const std::uint8_t* LastBlock() const { return last_block_; }
  std::size_t LastSize() const { return last_size_; }

 protected:
  void OpenDevice() override;
  void CloseDevice() override;

 private:
  void BufferFilled(WaveHeader& header);
  void Requeue(WaveHeader& header);
  void Release(WaveHeader& header);
  void AbandonDevice();

  std::unique_ptr<WaveIn> device_;
  TdeAudioSubject subject_;
  std::uint32_t buffer_size_ = kDefaultBufferSize;
  bool auto_adjust_buffer_size_ = true;
  const std::uint8_t* last_block_ = nullptr;
  std::size_t last_size_ = 0;
};

}  // namespace corvane
