/*
 * Holds the user's profile photo as a decoded QImage plus, when it came from a JPEG, that JPEG's
 * own bytes, and moves it between files, the built-in placeholder and JPEG output. LoadFile checks
 * the first two bytes: a JPEG goes through SetJpeg, which decodes before replacing anything, and
 * any other format goes through ReadOtherFormat and SetImage, which drops the kept bytes. Jpeg
 * reuses the kept bytes when they fit kMaxPhotoBytes and otherwise encodes the image, and StoreAs
 * writes that result or deletes the file when the photo is empty.
 */
#include "shell/profile_photo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <span>

#include "platform/jpeg/jpeg_decoder.h"
#include "platform/jpeg/jpeg_fit.h"

// The placeholder picture is compiled into the shell's static library as a Qt resource,
// which the library has to register itself, once, at global scope.
static void InitPhotoResources() {
  // The function-local static runs the registration on the first call only; later calls just read
  // the flag.
  static const bool registered = [] {
    Q_INIT_RESOURCE(profile_photo);
    return true;
  }();
  (void)registered;
}

namespace corvane {
namespace {

// A photo file is at most a few tens of kilobytes; a larger one is not read at all.
constexpr qint64 kMaxReadBytes = 4 << 20;

// A JPEG stream opens with the start-of-image marker 0xFF 0xD8; data shorter than two bytes is
// never taken as JPEG.
bool IsJpeg(const QByteArray& data) {
  return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF &&
         static_cast<unsigned char>(data[1]) == 0xD8;
}

std::vector<std::uint8_t> Bytes(const QByteArray& data) {
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

// A picture of another format, with its declared size checked before any pixel is decoded.
QImage ReadOtherFormat(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const JpegLimits limits;
  // size() reads only the header, so a picture declaring more than the JPEG width or height limits
  // is refused before read() allocates its pixels; an unrecognised format gives an invalid size
  // and so a null image.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > limits.max_width || size.height() > limits.max_height) {
    return {};
  }
  return reader.read();
}

}  // namespace

ProfilePhoto::ProfilePhoto() {
  // If the placeholder cannot be read or does not decode, SetJpeg refuses it and the photo starts
  // empty.
  SetJpeg(PlaceholderJpeg());
}

std::vector<std::uint8_t> ProfilePhoto::PlaceholderJpeg() {
  InitPhotoResources();
  QFile file(QStringLiteral(":/corvane/photo/placeholder.jpg"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return Bytes(file.readAll());
}

void ProfilePhoto::Clear() {
  image_ = {};
  jpeg_.clear();
}

bool ProfilePhoto::SetJpeg(std::vector<std::uint8_t> jpeg) {
  // Decoding into a local first is what leaves the old picture and bytes untouched when the new
  // data is refused.
  QImage image = DecodeJpeg(jpeg);
  if (image.isNull()) return false;
  image_ = std::move(image);
  jpeg_ = std::move(jpeg);
  return true;
}

void ProfilePhoto::SetImage(QImage image) {
  image_ = std::move(image);
  // The old JPEG bytes no longer match the picture; clearing them makes Jpeg encode the new one.
  jpeg_.clear();
}

bool ProfilePhoto::LoadFile(const QString& path) {
  QFile file(path);
  // The size is checked before readAll, so an oversized file is never loaded into memory.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxReadBytes) return false;
  const QByteArray data = file.readAll();
  if (IsJpeg(data)) return SetJpeg(Bytes(data));
  QImage image = ReadOtherFormat(data);
  if (image.isNull()) return false;
  SetImage(std::move(image));
  return true;
}

std::vector<std::uint8_t> ProfilePhoto::Jpeg() const {
  if (image_.isNull()) return {};
  // Kept bytes over the limit, e.g. a 30000-byte JPEG file against 20000, are not sent as they
  // are; the picture is encoded anew to fit.
  if (!jpeg_.empty() && jpeg_.size() <= kMaxPhotoBytes) return jpeg_;
  return EncodeJpegWithin(image_, kMaxPhotoBytes);
}

std::optional<std::string> ProfilePhoto::StoreAs(const QString& path) const {
  if (image_.isNull()) {
    // No file to delete, or a successful delete, both count as success; only a failed delete is
    // reported.
    if (!QFileInfo::exists(path) || QFile::remove(path)) return std::nullopt;
    return "cannot delete " + path.toLatin1().toStdString();
  }
  const std::vector<std::uint8_t> jpeg = Jpeg();
  if (jpeg.empty()) return std::string("the picture cannot be stored as JPEG");
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    return "cannot make the folder of " + path.toLatin1().toStdString();
  }
  QSaveFile file(path);
  // A short write counts as failure too; without commit() the existing file is left as it was.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qint64>(jpeg.size())) !=
          static_cast<qint64>(jpeg.size()) ||
      !file.commit()) {
    return file.errorString().toLatin1().toStdString();
  }
  return std::nullopt;
}

}  // namespace corvane
