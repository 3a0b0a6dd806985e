/*
 * Captures through a wave input device. OpenDevice checks BufferSize against the format, opens the
 * device with BufferFilled as its callback, and queues BufferCount pool buffers before starting
 * the device. BufferFilled hands each buffer to the observers and then to OnAudioRecorded inside a
 * Delivery guard, and afterwards passes it to Requeue. It uses Generation to notice a handler that
 * closed or reopened the device in the meantime.
 */
#include "audio/audio_in.h"

#include <exception>

#include "audio/audio_errors.h"

namespace corvane {
namespace {

constexpr const char* kOpenContext = "Error opening audio device for input.";
constexpr const char* kPrepareContext = "Error preparing input header.";
constexpr const char* kAddContext = "Error adding input buffer.";
constexpr const char* kUnprepareContext = "Error unpreparing input header.";
constexpr const char* kCloseContext = "Error closing input device.";

void Check(MMRESULT result, const char* context) {
  CheckAudioResult<EACMAudioInError>(result, context);
}

}  // namespace

TdeAudioIn::TdeAudioIn(WaveDevices& devices)
    : TdeAudioIO(devices), device_(devices.CreateWaveIn()), subject_(*this, FormatRef()) {
  // The qualified call skips this class's minimum of 2, which the default count already meets.
  TdeAudioIO::SetBufferCount(kDefaultBufferCount);
}

TdeAudioIn::~TdeAudioIn() {
  try {
    Close();
  } catch (...) {
    // The device refused to close; it is destroyed with the component all the same.
  }
}

void TdeAudioIn::SetBufferCount(std::uint8_t count) {
  if (count < 2) throw EACMAudioIOError("Invalid input buffer size.");
  TdeAudioIO::SetBufferCount(count);
}

void TdeAudioIn::SetBufferSize(std::uint32_t size) {
  if (Active()) throw EACMAudioIOError("Cannot perform this action while active.");
  buffer_size_ = size;
}

void TdeAudioIn::OpenDevice() {
  const TdeWaveFormat& format = Format();
  // A format with zero bits per sample skips both the trim and the check. For 16-bit stereo, frame
  // is 4, so a 22050-byte buffer is trimmed to 22048.
  if (const std::uint32_t bits = format.wBitsPerSample(); bits != 0) {
    const std::uint32_t frame = bits / 8 * format.nChannels();
    if (auto_adjust_buffer_size_ && frame > 1) buffer_size_ -= buffer_size_ % frame;
    // The product is widened so that buffer sizes above 512 MiB cannot overflow the
    // multiplication.
    if (static_cast<std::uint64_t>(buffer_size_) * 8 % bits != 0) {
      throw EACMAudioInError("Invalid input buffer size.");
    }
  }
  Check(device_->Open(DeviceFormat(), [this](WaveHeader& header) { BufferFilled(header); }),
        kOpenContext);
  // If a step fails after the device has opened, every queued buffer is undone and the device is
  // closed before the error goes on.
  try {
    for (int i = 0; i < BufferCount(); ++i) {
      WaveHeader& header = NewHeader();
      header.data = pool_.Get(buffer_size_);
      header.buffer_length = buffer_size_;
      Check(device_->Prepare(header), kPrepareContext);
      Check(device_->AddBuffer(header), kAddContext);
    }
    Check(device_->Start(), kOpenContext);
  } catch (...) {
    AbandonDevice();
    throw;
  }
}

void TdeAudioIn::AbandonDevice() {
  // Best effort: the open failed already, and that failure is the one reported.
  device_->Reset();
  for (auto it = queued_.rbegin(); it != queued_.rend(); ++it) device_->Unprepare(**it);
  while (!queued_.empty()) DropHeader(*queued_.back());
  device_->Close();
}

void TdeAudioIn::CloseDevice() {
  Check(device_->Reset(), kCloseContext);
  while (!queued_.empty()) Release(*queued_.back());
  Check(device_->Close(), kCloseContext);
}

void TdeAudioIn::Release(WaveHeader& header) {
  if (!IsQueued(header)) return;
  Check(device_->Unprepare(header), kUnprepareContext);
  DropHeader(header);
}

// A header that is no longer queued belongs to a device that has already closed. An inactive
// component releases the buffer instead of delivering it.
void TdeAudioIn::BufferFilled(WaveHeader& header) {
  if (!IsQueued(header)) return;
  if (!Active()) {
    Release(header);
    return;
  }
  const std::uint64_t generation = Generation();
  last_block_ = header.data;
  last_size_ = header.bytes_recorded;
  std::exception_ptr failure;
  Delivery delivery(*this);
  try {
    subject_.Notify(header.data, header.bytes_recorded);
    if (OnAudioRecorded) OnAudioRecorded(*this, header.data, header.bytes_recorded);
  } catch (...) {
    failure = std::current_exception();
  }
  // A handler that closed the device has released this buffer already (and one that
  // reopened it has a new set): only a buffer of the same open device goes back.
  if (Active() && Generation() == generation) Requeue(header);
  if (failure) std::rethrow_exception(failure);
}

// The same data block is reused: the header is reset to an empty buffer of the current BufferSize
// and prepared again before it is queued.
void TdeAudioIn::Requeue(WaveHeader& header) {
  Check(device_->Unprepare(header), kUnprepareContext);
  header.buffer_length = buffer_size_;
  header.bytes_recorded = 0;
  header.user = 0;
  header.flags = 0;
  header.loops = 0;
  Check(device_->Prepare(header), kPrepareContext);
  Check(device_->AddBuffer(header), kAddContext);
}

}  // namespace corvane
