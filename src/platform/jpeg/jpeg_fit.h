#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/jpeg/jpeg_encoder.h"

namespace corvane {

// The JPEG file image of `image` in at most `max_bytes` bytes: encoded at `quality`, and
// when that is too long, at lower qualities step by step; when even the lowest is too long,
// the picture is scaled down (keeping its proportions) and the qualities are tried again.
// Empty for a null image, or when not even a picture of a single pixel fits.
std::vector<std::uint8_t> EncodeJpegWithin(const QImage& image, std::size_t max_bytes,
                                           int quality = kDefaultJpegQuality);

}  // namespace corvane
