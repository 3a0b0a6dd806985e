#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace corvane {

inline constexpr std::uint16_t kTagPcm = 0x0001;
inline constexpr std::uint16_t kTagGsm610 = 0x0031;
inline constexpr std::size_t kFormatHeaderSize = 18;

// The header fields of a raw format block (WAVEFORMATEX, little-endian) and its first two
// codec bytes. The codec service works on raw blocks, as the wave-audio services do.
struct FormatFields {
  std::uint16_t tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samples_per_sec = 0;
  std::uint32_t avg_bytes_per_sec = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits_per_sample = 0;
  std::uint16_t cb_size = 0;
  // The first codec word (GSM 06.10: samples per block); 0 when cb_size < 2.
  std::uint16_t codec_word = 0;

  // Reads a block; nullopt when it is shorter than its header plus cbSize.
  static std::optional<FormatFields> Parse(std::span<const std::uint8_t> block);
  // Writes the header (and the codec word when cb_size >= 2); `block` must hold 18 + cb_size
  // bytes. Returns false, writing nothing, when it does not.
  bool Write(std::span<std::uint8_t> block) const;
};

}  // namespace corvane
