/*
 * Tests ProfilePhotoForAnswer, which reads a picture file and yields JPEG bytes no larger than
 * kMaxPhotoSize. It also tests DecodeProfilePhoto, which turns received bytes back into an image.
 * Pictures are built in Qt, encoded with EncodeJpeg and written into a temporary directory.
 */
#include "features/profile_photo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <random>

#include "platform/jpeg/jpeg_decoder.h"
#include "platform/jpeg/jpeg_encoder.h"
#include "protocol/datagram_type.h"

namespace corvane {
namespace {

// A picture whose JPEG form is large: noise does not compress.
QImage Noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  // A fixed seed keeps the encoded size the same on every run. Masking with 0xFFFFFF keeps 24 bits
  // of RGB per pixel.
  std::mt19937 random(3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, random() & 0xFFFFFF);
  }
  return image;
}

TEST(ProfilePhotoForAnswer, SmallPicturesGoUnchangedLargeOnesAreFittedOthersAreNone) {
  QImage small(40, 30, QImage::Format_RGB888);
  small.fill(Qt::green);
  const std::vector<std::uint8_t> small_jpeg = EncodeJpeg(small);
  const std::vector<std::uint8_t> large_jpeg = EncodeJpeg(Noise(400, 300));
  // This guards the premise: the fitting path is exercised only if the noise JPEG really exceeds
  // the limit.
  ASSERT_GT(large_jpeg.size(), static_cast<std::size_t>(kMaxPhotoSize));
  const std::vector<std::uint8_t> not_jpeg(500, 0x42);

  QTemporaryDir dir;
  const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return file.fileName().toStdString();
  };
  // A JPEG already under the limit comes back byte for byte.
  EXPECT_EQ(ProfilePhotoForAnswer(write("small.jpg", small_jpeg)), small_jpeg);
  // Content that is not JPEG and a missing file both give no bytes, rather than an error.
  EXPECT_TRUE(ProfilePhotoForAnswer(write("other.jpg", not_jpeg)).empty());
  EXPECT_TRUE(
      ProfilePhotoForAnswer(dir.filePath(QStringLiteral("missing.jpg")).toStdString()).empty());

  const std::vector<std::uint8_t> fitted = ProfilePhotoForAnswer(write("large.jpg", large_jpeg));
  ASSERT_FALSE(fitted.empty());
  EXPECT_LE(fitted.size(), static_cast<std::size_t>(kMaxPhotoSize));
  EXPECT_FALSE(DecodeJpeg(fitted).isNull());
}

TEST(DecodeProfilePhoto, NoBytesIsAnEmptyPhotoAndAnythingElseMustBeAModestJpeg) {
  QImage fine(180, 144, QImage::Format_RGB888);
  fine.fill(Qt::gray);
  // Being 3000 pixels wide is what gets this picture rejected.
  QImage huge(3000, 10, QImage::Format_RGB888);  // wider than a photo may be
  huge.fill(Qt::gray);
  const auto photo = DecodeProfilePhoto(EncodeJpeg(fine));
  ASSERT_TRUE(photo.has_value());
  EXPECT_EQ(photo->size(), QSize(180, 144));
  // No bytes means no photo, which is a present but null image. Bad bytes give nullopt instead.
  const auto none = DecodeProfilePhoto({});
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->isNull());
  EXPECT_FALSE(DecodeProfilePhoto(EncodeJpeg(huge)).has_value());
  // A bare JPEG start marker with nothing after it must be rejected.
  EXPECT_FALSE(DecodeProfilePhoto(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}).has_value());
}

}  // namespace
}  // namespace corvane
