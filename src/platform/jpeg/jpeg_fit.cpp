#include "platform/jpeg/jpeg_fit.h"

#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

// Below this quality a picture loses more than it would by being made smaller.
constexpr int kLowestQuality = 40;
constexpr int kQualityStep = 10;

}  // namespace

std::vector<std::uint8_t> EncodeJpegWithin(const QImage& image, std::size_t max_bytes,
                                           int quality) {
  if (image.isNull()) return {};
  QImage picture = image;
  for (;;) {
    std::vector<std::uint8_t> jpeg;
    for (int q = quality;; q = std::max(q - kQualityStep, kLowestQuality)) {
      jpeg = EncodeJpeg(picture, q);
      if (jpeg.empty()) return {};
      if (jpeg.size() <= max_bytes) return jpeg;
      if (q <= kLowestQuality) break;
    }
    if (picture.width() == 1 && picture.height() == 1) return {};
    // The bytes grow about with the number of pixels: aim a little under the limit, but
    // always shrink by a tenth at least so that the loop ends.
    const double factor = std::min(
        0.9, 0.95 * std::sqrt(static_cast<double>(max_bytes) / static_cast<double>(jpeg.size())));
    const int width = std::max(1, static_cast<int>(picture.width() * factor));
    const int height = std::max(1, static_cast<int>(picture.height() * factor));
    picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (picture.isNull()) return {};
  }
}

}  // namespace corvane
