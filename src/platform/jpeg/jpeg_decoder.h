#pragma once

#include <QImage>
#include <cstdint>
#include <span>

namespace corvane {

// What a picture may declare before any of its pixels is decoded: a file of a few kilobytes
// can declare 65535 x 65535 pixels.
struct JpegLimits {
  int max_width = 4096;
  int max_height = 4096;
  std::int64_t max_pixels = 4096 * 4096;
  int max_scans = 100;
};

enum class JpegFailure {
  kNone,
  kNotJpeg,   // no start-of-image marker
  kTooLarge,  // the declared size is beyond the limits
  kCorrupt,   // damaged, truncated or of a kind the decoder does not take
};

// Decodes a JPEG file image from memory. Colour pictures come out as RGB888 (CMYK ones as
// RGB32), grey ones as Grayscale8. On any failure the result is a null image and `failure`,
// when given, says why.
QImage DecodeJpeg(std::span<const std::uint8_t> data, const JpegLimits& limits = {},
                  JpegFailure* failure = nullptr);

}  // namespace corvane
