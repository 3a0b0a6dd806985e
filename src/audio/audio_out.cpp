#include "audio/audio_out.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "audio/audio_errors.h"

namespace corvane {
namespace {

constexpr const char* kOpenContext = "Error opening audio device for output.";
constexpr const char* kPrepareContext = "Error preparing output header.";
constexpr const char* kWriteContext = "Error playing buffer.";
constexpr const char* kUnprepareContext = "Error unpreparing output header.";
constexpr const char* kCloseContext = "Error closing output device.";

void Check(MMRESULT result, const char* context) {
  CheckAudioResult<EACMAudioOutError>(result, context);
}

}  // namespace

TdeAudioOut::TdeAudioOut(WaveDevices& devices)
    : TdeAudioIO(devices),
      device_(devices.CreateWaveOut()),
      subject_(*this, FormatRef()),
      observer_(*this, [this](IdeAudioSubject&, const std::uint8_t* data, std::size_t size) {
        SourceData(data, size);
      }) {}

TdeAudioOut::~TdeAudioOut() {
  try {
    Close();
  } catch (...) {
    // The device refused to close; it is destroyed with the component all the same.
  }
}

void TdeAudioOut::SetMaximumBuffers(std::uint32_t count) {
  if (Active()) throw EACMAudioIOError("Cannot perform this action while active.");
  maximum_buffers_ = count;
}

void TdeAudioOut::SourceData(const std::uint8_t* data, std::size_t size) {
  if (Active()) Play(data, size);
}

void TdeAudioOut::OpenDevice() {
  queued_count_ = 0;
  preroll_left_ = BufferCount();
  pending_.clear();
  Check(device_->Open(DeviceFormat(), [this](WaveHeader& header) { BlockPlayed(header); }),
        kOpenContext);
}

void TdeAudioOut::Play(const std::uint8_t* data, std::size_t size) {
  if (!Active()) throw EACMAudioIOError("Cannot perform this action while not active.");
  if (size == 0 || size > std::numeric_limits<std::uint32_t>::max()) return;
  if (preroll_left_ == 0 && maximum_buffers_ != 0 && queued_count_ >= maximum_buffers_) return;

  WaveHeader& header = NewHeader();
  header.data = pool_.Get(size);
  std::memcpy(header.data, data, size);
  header.buffer_length = static_cast<std::uint32_t>(size);
  header.loops = 1;
  Check(device_->Prepare(header), kPrepareContext);

  // The block joins the held-back ones; past the pre-roll they are all written at once. A
  // block whose write fails stays pending with the ones behind it and goes out, in order,
  // with the next block.
  pending_.push_back(&header);
  if (preroll_left_ > 0) {
    --preroll_left_;
    return;
  }
  WritePending();
}

void TdeAudioOut::WritePending() {
  while (!pending_.empty()) {
    Check(device_->Write(*pending_.front()), kWriteContext);
    pending_.erase(pending_.begin());
    ++queued_count_;
  }
}

void TdeAudioOut::BlockPlayed(WaveHeader& header) {
  // Only a block of the device as it is open now counts.
  if (!IsQueued(header)) return;
  if (Active() && header.buffer_length == kPlayedBlockSize) {
    const std::uint64_t generation = Generation();
    Delivery delivery(*this);
    try {
      subject_.Notify(header.data, kPlayedBlockSize);
      if (OnAudioPlayed) OnAudioPlayed(*this, header.data, kPlayedBlockSize);
    } catch (...) {
      // A failing display must not stop playback.
    }
    // A handler that closed the device has released the block already.
    if (Generation() != generation || !IsQueued(header)) return;
  }
  const MMRESULT result = device_->Unprepare(header);
  std::erase(pending_, &header);
  DropHeader(header);
  if (queued_count_ > 0) --queued_count_;
  Check(result, kUnprepareContext);
}

void TdeAudioOut::Release(WaveHeader& header) {
  Check(device_->Unprepare(header), kUnprepareContext);
  std::erase(pending_, &header);
  DropHeader(header);
}

void TdeAudioOut::CloseDevice() {
  Check(device_->Reset(), kCloseContext);
  while (!pending_.empty()) Release(*pending_.back());
  while (!queued_.empty()) Release(*queued_.back());
  Check(device_->Close(), kCloseContext);
}

}  // namespace corvane
