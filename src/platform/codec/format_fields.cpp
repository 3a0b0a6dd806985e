/*
 * Converts a raw format block to and from its little-endian fields: the 18-byte header, plus the
 * word right after it when cb_size is at least 2. Parse and Write both check that the block holds
 * the header plus cb_size bytes before reading or writing past it.
 */
#include "platform/codec/format_fields.h"

namespace corvane {

namespace {
std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
  // Low byte first: bytes 0x34, 0x12 give 0x1234.
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(Get16(b, at)) |
         (static_cast<std::uint32_t>(Get16(b, at + 2)) << 16);
}
void Put16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  Put16(b, at, static_cast<std::uint16_t>(v));
  Put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
}  // namespace

std::optional<FormatFields> FormatFields::Parse(std::span<const std::uint8_t> block) {
  if (block.size() < kFormatHeaderSize) return std::nullopt;
  FormatFields f;
  f.tag = Get16(block, 0);
  f.channels = Get16(block, 2);
  f.samples_per_sec = Get32(block, 4);
  f.avg_bytes_per_sec = Get32(block, 8);
  f.block_align = Get16(block, 12);
  f.bits_per_sample = Get16(block, 14);
  f.cb_size = Get16(block, 16);
  // cb_size is known only once the header is read; with cb_size 2 the block needs 20 bytes.
  if (block.size() < kFormatHeaderSize + f.cb_size) return std::nullopt;
  // With cb_size 0 or 1, codec_word stays 0.
  if (f.cb_size >= 2) f.codec_word = Get16(block, kFormatHeaderSize);
  return f;
}

bool FormatFields::Write(std::span<std::uint8_t> block) const {
  // Checked before any byte is written, so a short block is left untouched.
  if (block.size() < kFormatHeaderSize + cb_size) return false;
  Put16(block, 0, tag);
  Put16(block, 2, channels);
  Put32(block, 4, samples_per_sec);
  Put32(block, 8, avg_bytes_per_sec);
  Put16(block, 12, block_align);
  Put16(block, 14, bits_per_sample);
  Put16(block, 16, cb_size);
  if (cb_size >= 2) Put16(block, kFormatHeaderSize, codec_word);
  return true;
}

}  // namespace corvane
