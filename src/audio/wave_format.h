#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace corvane {

// GSM 06.10 as the system carries it: 65-byte blocks of 320 samples (two frames).
inline constexpr std::uint16_t kGsm610SamplesPerBlock = 320;
inline constexpr std::uint16_t kGsm610BlockAlign = 65;

// One audio format: a 128-byte block laid out as the platform's WAVEFORMATEX record
// (18 bytes, little-endian) followed by up to 110 codec bytes. A plain value: it holds no
// handles. Comparison and copying take in all 128 bytes, meaningful or not.
class TdeWaveFormat {
 public:
  static constexpr std::size_t kBlockSize = 128;
  static constexpr std::size_t kHeaderSize = 18;
  static constexpr std::uint16_t kMaxCbSize = 110;

  static constexpr std::uint16_t WAVE_FORMAT_PCM = 0x0001;
  static constexpr std::uint16_t WAVE_FORMAT_GSM610 = 0x0031;

  // Name of the stored property that holds the block when a component is persisted.
  static constexpr const char* kFormatBufferName = "FormatBuffer";

  using Block = std::array<std::uint8_t, kBlockSize>;

  // All 128 bytes zero, then the default format.
  TdeWaveFormat();
  virtual ~TdeWaveFormat() = default;
  TdeWaveFormat(const TdeWaveFormat&) = default;
  TdeWaveFormat& operator=(const TdeWaveFormat&) = default;

  // PCM, 2 channels, 11025 Hz, 22050 bytes/s, block align 2, 8 bits, cbSize 0. Leaves the
  // codec bytes (18 to 127) as they are.
  virtual void SetDefaults();
  // True when all 128 bytes of both blocks are equal.
  virtual bool IsEqual(const TdeWaveFormat& other) const;
  // Copies the 128 bytes of `source` over this block.
  void Assign(const TdeWaveFormat& source);

  bool operator==(const TdeWaveFormat& other) const { return IsEqual(other); }

  std::uint16_t wFormatTag() const { return Get16(0); }
  std::uint16_t nChannels() const { return Get16(2); }
  std::uint32_t nSamplesPerSec() const { return Get32(4); }
  std::uint32_t nAvgBytesPerSec() const { return Get32(8); }
  std::uint16_t nBlockAlign() const { return Get16(12); }
  std::uint16_t wBitsPerSample() const { return Get16(14); }
  std::uint16_t cbSize() const { return Get16(16); }

  void SetwFormatTag(std::uint16_t v) { Put16(0, v); }
  void SetnChannels(std::uint16_t v) { Put16(2, v); }
  void SetnSamplesPerSec(std::uint32_t v) { Put32(4, v); }
  void SetnAvgBytesPerSec(std::uint32_t v) { Put32(8, v); }
  void SetnBlockAlign(std::uint16_t v) { Put16(12, v); }
  void SetwBitsPerSample(std::uint16_t v) { Put16(14, v); }
  // Throws EACMError("The wave format buffer is too small.") above 110, keeping the old value.
  void SetcbSize(std::uint16_t v);

  // The raw block as the platform's services read it.
  std::uint8_t* Data() { return block_.data(); }
  const std::uint8_t* Data() const { return block_.data(); }
  const Block& Bytes() const { return block_; }
  // The 110 codec bytes behind the header (only the first cbSize() of them are meaningful).
  std::span<std::uint8_t, kMaxCbSize> CodecBytes() {
    return std::span<std::uint8_t, kMaxCbSize>(block_.data() + kHeaderSize, kMaxCbSize);
  }
  std::span<const std::uint8_t, kMaxCbSize> CodecBytes() const {
    return std::span<const std::uint8_t, kMaxCbSize>(block_.data() + kHeaderSize, kMaxCbSize);
  }

  // "FormatBuffer" persistence: the value is always the whole block.
  Block SaveFormatBuffer() const { return block_; }
  // Reads up to 128 bytes into the block; a shorter value fills only its own length and the
  // rest keeps what it held. A value that would leave cbSize above 110 is refused with
  // EACMError("The wave format buffer is too small.") and the block is left unchanged.
  void LoadFormatBuffer(std::span<const std::uint8_t> value);

  // Builders for the formats the system uses.
  // PCM with the given layout; block align and data rate follow from it.
  static TdeWaveFormat Pcm(std::uint16_t channels, std::uint32_t samples_per_sec,
                           std::uint16_t bits_per_sample);
  // Mono GSM 06.10 in 65-byte blocks of 320 samples (codec bytes: samples per block).
  static TdeWaveFormat Gsm610(std::uint32_t samples_per_sec);

 private:
  std::uint16_t Get16(std::size_t at) const {
    return static_cast<std::uint16_t>(block_[at] | (block_[at + 1] << 8));
  }
  std::uint32_t Get32(std::size_t at) const {
    return static_cast<std::uint32_t>(block_[at]) |
           (static_cast<std::uint32_t>(block_[at + 1]) << 8) |
           (static_cast<std::uint32_t>(block_[at + 2]) << 16) |
           (static_cast<std::uint32_t>(block_[at + 3]) << 24);
  }
  void Put16(std::size_t at, std::uint16_t v) {
    block_[at] = static_cast<std::uint8_t>(v);
    block_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void Put32(std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) block_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }

  Block block_{};
};

}  // namespace corvane
