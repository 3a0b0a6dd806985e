#pragma once

#include <cstdint>
#include <vector>

#include "audio/audio_component.h"
#include "audio/audio_events.h"
#include "audio/block_pool.h"
#include "audio/wave_format.h"
#include "platform/wave/wave_device.h"

namespace corvane {

// The PCM layout of a descriptor as the wave devices take it.
WaveFormat DeviceFormatOf(const TdeWaveFormat& format);

// What the capture and the playback device share: the format, the buffer count, the
// open/close sequence with its events, the block pool and the list of buffer headers the
// open device owns. The device itself is one of the given WaveDevices; its notifications
// come back on the runtime's loop, one buffer at a time.
class TdeAudioIO : public TdeAudioComponent {
 public:
  explicit TdeAudioIO(WaveDevices& devices);
  ~TdeAudioIO() override;

  const TdeWaveFormat& Format() const { return format_; }
  // Copies the descriptor; it takes effect at the next Open.
  void SetFormat(const TdeWaveFormat& format) { format_.Assign(format); }
  std::uint8_t BufferCount() const { return buffer_count_; }
  virtual void SetBufferCount(std::uint8_t count) { buffer_count_ = count; }
  bool AutoOpen() const { return auto_open_; }
  void SetAutoOpen(bool value) { auto_open_ = value; }

  bool Active() const { return active_; }
  // Setting the current value does nothing.
  void SetActive(bool value);
  // Does nothing when active. Frees the pool, raises BeforeOpen, opens the device, becomes
  // active and raises AfterOpen. A failure leaves the component inactive, without AfterOpen.
  void Open();
  // Does nothing when inactive. Raises BeforeClose, closes the device, frees the pool,
  // becomes inactive and raises AfterClose. When closing the device fails the component
  // stays active and AfterClose is not raised.
  void Close();
  // The component has been set up from its stored description: opens it when AutoOpen is on.
  void Loaded();

  TNotifyEvent BeforeOpen;
  TNotifyEvent AfterOpen;
  TNotifyEvent BeforeClose;
  TNotifyEvent AfterClose;

  // The headers of every buffer the open device owns (for inspection).
  const std::vector<WaveHeader*>& QueuedHeaders() const { return queued_; }
  const BlockPool& Pool() const { return pool_; }

 protected:
  virtual void OpenDevice() = 0;
  virtual void CloseDevice() = 0;

  // The live descriptor, for the subject that delivers in this format.
  TdeWaveFormat& FormatRef() { return format_; }
  // The PCM layout of Format as the wave devices take it.
  WaveFormat DeviceFormat() const;
  // A zeroed header from the pool, added to the queued headers.
  WaveHeader& NewHeader();
  bool IsQueued(const WaveHeader& header) const;
  // Takes a header off the queued headers and returns its data block, then the header
  // itself, to the pool.
  void DropHeader(WaveHeader& header);
  // Counts every Open and Close, so that a handler can tell whether the device it was called
  // for is still the open one after running user code.
  std::uint64_t Generation() const { return generation_; }

  // Held while a block is handed to user code: a Close or Open from inside that code keeps
  // the old blocks readable until the delivery is over.
  class Delivery {
   public:
    explicit Delivery(TdeAudioIO& io) : io_(io) { ++io_.deliveries_; }
    ~Delivery() {
      if (--io_.deliveries_ == 0) io_.pool_.ReleaseRetired();
    }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

   private:
    TdeAudioIO& io_;
  };

  WaveDevices& devices_;
  BlockPool pool_;
  std::vector<WaveHeader*> queued_;

 private:
  void FreePool();

  TdeWaveFormat format_;
  std::uint8_t buffer_count_ = 0;
  bool auto_open_ = true;
  bool active_ = false;
  std::uint64_t generation_ = 0;
  int deliveries_ = 0;
};

}  // namespace corvane
