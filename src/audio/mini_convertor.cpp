/*
 * Wraps one codec stream from the service and accepts bytes in any amounts. Convert appends
 * incoming bytes to an input buffer, converts what the codec accepts into a fixed output buffer,
 * and moves the unconsumed tail to the front for the next call. PrepareHeader sets up the buffers
 * and the stream header on the first call whose held bytes give any output, sizing them at three
 * times that amount; after that the input buffer can no longer grow. Open must precede Convert,
 * and Close and the destructor unprepare the header and drop the buffers.
 */
#include "audio/mini_convertor.h"

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <limits>

#include "audio/audio_errors.h"

namespace corvane {

namespace {

constexpr std::uint32_t kMaxCapacity = std::numeric_limits<std::uint32_t>::max();

// Masks all floating-point exceptions for its lifetime and restores the previous floating-
// point environment afterwards.
class FpuMask {
 public:
  explicit FpuMask(bool enabled) : enabled_(enabled) {
    // feholdexcept stores the current environment, clears the exception flags and switches to
    // non-stop mode where supported; the destructor puts the stored environment back.
    if (enabled_) std::feholdexcept(&saved_);
  }
  FpuMask(const FpuMask&) = delete;
  FpuMask& operator=(const FpuMask&) = delete;
  ~FpuMask() {
    if (enabled_) std::fesetenv(&saved_);
  }

 private:
  bool enabled_;
  std::fenv_t saved_{};
};

}  // namespace

TMiniConvertor::TMiniConvertor(const CodecService& service, const TdeWaveFormat& source,
                               const TdeWaveFormat& destination)
    : service_(service), source_(source), destination_(destination) {}

TMiniConvertor::~TMiniConvertor() {
  if (active_) Close();
}

void TMiniConvertor::Open(bool realtime) {
  if (active_) throw EACMError("Cannot perform this action while active.");
  const std::uint32_t flags = realtime ? 0 : ACM_STREAMOPENF_NONREALTIME;
  CheckAudioResult<EACMConversionError>(
      service_.StreamOpen(&stream_, source_.Bytes(), destination_.Bytes(), flags), "");
  active_ = true;
  ResetBuffers();
}

void TMiniConvertor::Close() {
  ResetBuffers();
  if (stream_) service_.StreamClose(stream_, 0);
  active_ = false;
}

void TMiniConvertor::ResetBuffers() {
  if (stream_) {
    // The header is unprepared while its buffers still exist, because they are released further
    // down.
    if (Prepared()) stream_->UnprepareHeader(header_, 0);
    stream_->Reset(0);
  }
  header_ = AcmStreamHeader{};
  capacity_ = 0;
  held_ = 0;
  input_.reset();
  output_.reset();
  output_size_ = 0;
}

std::uint32_t TMiniConvertor::OutputSizeFor(std::uint32_t bytes) const {
  std::uint32_t size = 0;
  if (stream_->Size(bytes, size, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) return 0;
  return size;
}

void TMiniConvertor::ResizeInput(std::uint32_t capacity) {
  auto buffer = std::make_unique<std::uint8_t[]>(capacity);
  if (held_ > 0) std::memcpy(buffer.get(), input_.get(), held_);
  input_ = std::move(buffer);
  capacity_ = capacity;
}

bool TMiniConvertor::PrepareHeader() {
  if (OutputSizeFor(held_) == 0) return false;
  // Room for three times the first convertible amount, so that blocks of a steady size
  // and the remainders they leave always fit.
  if (held_ > kMaxCapacity / 3) {
    throw EACMConversionError("Audio is too large to fit into conversion buffer");
  }
  // If the first convertible amount is 1024 bytes, the input buffer becomes 3072 bytes, and the
  // output buffer is sized by the service for 3072 source bytes.
  ResizeInput(3 * held_);
  const std::uint32_t output_size = OutputSizeFor(capacity_);
  if (output_size == 0) return false;
  output_ = std::make_unique<std::uint8_t[]>(output_size);
  output_size_ = output_size;
  header_ = AcmStreamHeader{};
  header_.pbSrc = input_.get();
  header_.cbSrcLength = capacity_;
  header_.pbDst = output_.get();
  header_.cbDstLength = output_size_;
  const MMRESULT result = stream_->PrepareHeader(header_, 0);
  if (result != MMSYSERR_NOERROR) {
    output_.reset();
    output_size_ = 0;
    header_ = AcmStreamHeader{};
    CheckAudioResult<EACMConversionError>(result, "");
  }
  return true;
}

std::uint32_t TMiniConvertor::Convert(const std::uint8_t* data, std::size_t size, bool mask_fpu,
                                      std::uint32_t flags) {
  if (!active_) throw EACMConversionError("Cannot perform this action while not active.");

  if (size > kMaxCapacity || std::uint64_t{held_} + size > capacity_) {
    // Before preparation the input grows to twice the held plus the new bytes, so 100 held and 300
    // new gives 800. Once prepared, the header points into the buffer, so the buffer cannot move
    // and overflow is an error.
    if (Prepared() || size > kMaxCapacity || 2 * (std::uint64_t{held_} + size) > kMaxCapacity) {
      throw EACMConversionError("Audio is too large to fit into conversion buffer");
    }
    ResizeInput(static_cast<std::uint32_t>(2 * (std::uint64_t{held_} + size)));
  }
  if (size > 0) std::memcpy(input_.get() + held_, data, size);
  held_ += static_cast<std::uint32_t>(size);

  if (!Prepared() && !PrepareHeader()) return 0;
  // Too few bytes are held for any output, so they stay for the next call.
  if (OutputSizeFor(held_) == 0) return 0;

  header_.cbSrcLength = held_;
  header_.cbDstLengthUsed = 0;
  MMRESULT result;
  {
    FpuMask mask(mask_fpu);
    result = stream_->Convert(header_, flags);
  }
  CheckAudioResult<EACMConversionError>(result, "");

  // Clamped so that a larger reported consumption cannot make held_ underflow.
  const std::uint32_t used = std::min(header_.cbSrcLengthUsed, held_);
  if (used < held_) std::memmove(input_.get(), input_.get() + used, held_ - used);
  held_ -= used;
  return header_.cbDstLengthUsed;
}

}  // namespace corvane
