#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace corvane {

inline constexpr int kDefaultJpegQuality = 90;

// The JPEG file image of `image` at `quality` (1 to 100; outside values are brought in).
// Grey pictures are written with one component, others as colour; transparent parts are
// laid on white. Empty for a null image or when encoding fails.
std::vector<std::uint8_t> EncodeJpeg(const QImage& image, int quality = kDefaultJpegQuality);

}  // namespace corvane
