#include "features/profile_photo.h"

#include <QFile>

#include "platform/jpeg/jpeg_decoder.h"
#include "platform/jpeg/jpeg_fit.h"
#include "protocol/datagram_type.h"

namespace corvane {
namespace {

// A photo file larger than this is not read at all: the dialog writes a few kilobytes.
constexpr qint64 kMaxPhotoFileBytes = 8 << 20;

// A profile photo is shown in 180 x 144; a picture declaring more than this is refused
// before any pixel is decoded.
constexpr JpegLimits kPhotoLimits{
    .max_width = 2048, .max_height = 2048, .max_pixels = 2048 * 2048, .max_scans = 64};

}  // namespace

std::vector<std::uint8_t> ProfilePhotoForAnswer(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPhotoFileBytes) return {};
  const QByteArray content = file.readAll();
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(content.data()),
                                            static_cast<std::size_t>(content.size()));
  const QImage picture = DecodeJpeg(bytes);
  if (picture.isNull()) return {};
  if (bytes.size() <= static_cast<std::size_t>(kMaxPhotoSize)) {
    return {bytes.begin(), bytes.end()};
  }
  return EncodeJpegWithin(picture, static_cast<std::size_t>(kMaxPhotoSize));
}

std::optional<QImage> DecodeProfilePhoto(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return QImage();
  QImage photo = DecodeJpeg(bytes, kPhotoLimits);
  if (photo.isNull()) return std::nullopt;
  return photo;
}

}  // namespace corvane
