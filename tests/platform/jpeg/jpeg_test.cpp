/*
 * Tests the JPEG helpers. EncodeJpeg turns a QImage into bytes at a chosen quality. DecodeJpeg
 * turns bytes back into a QImage within JpegLimits and reports why it failed through a
 * JpegFailure. EncodeJpegWithin makes an encoding that fits a byte limit, shrinking the picture
 * when it must. Test pictures are made in code, either a smooth gradient or seeded noise that
 * compresses badly, or read from files under CORVANE_TEST_DATA, and colours are compared with a
 * tolerance because JPEG is lossy.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/jpeg/jpeg_decoder.h"
#include "platform/jpeg/jpeg_encoder.h"
#include "platform/jpeg/jpeg_fit.h"

namespace corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Red rises with x and green with y, from 0 toward 255, while blue stays at 90. For example, the
// middle of 64 x 48, at (32, 24), is (127, 127, 90).
QImage Gradient(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 90));
  }
  return image;
}

QImage Noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // The fixed seed makes the noise, and so the encoded sizes, the same on every run.
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
  }
  return image;
}

Bytes Fixture(const char* name) {
  // A null getenv result becomes an empty prefix; a file that cannot be opened yields empty bytes.
  QFile file(QString::fromUtf8(std::getenv("CORVANE_TEST_DATA")) + "/jpeg/" + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  return Bytes(data.begin(), data.end());
}

// Largest difference of one colour channel between two pixels.
int Distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// Offset of the height field of the frame header (SOF0..SOF2): marker, length, precision.
std::size_t FrameHeightOffset(const Bytes& jpeg) {
  // Starts after the two-byte start marker and finds the first FF C0..C2. The height comes after
  // the marker (2 bytes), length (2) and precision (1), hence i + 5. The bound i + 9 keeps the
  // height and width fields inside the data, and 0 means no frame was found.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) return i + 5;
  }
  return 0;
}

TEST(JpegTest, RoundTripKeepsSizeAndColours) {
  QImage transparent(24, 16, QImage::Format_ARGB32);
  transparent.fill(Qt::transparent);
  QImage grey = Gradient(40, 30).convertToFormat(QImage::Format_Grayscale8);
  const struct {
    const char* name;
    QImage image;
    QImage::Format decoded_format;
    QRgb corner, middle;  // expected at (0, 0) and in the middle
  } cases[] = {
      {"colour", Gradient(64, 48), QImage::Format_RGB888, qRgb(0, 0, 90), qRgb(127, 127, 90)},
      {"grey", grey, QImage::Format_Grayscale8, grey.pixel(0, 0), grey.pixel(20, 15)},
      {"transparent on white", transparent, QImage::Format_RGB888, qRgb(255, 255, 255),
       qRgb(255, 255, 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes jpeg = EncodeJpeg(c.image);
    ASSERT_FALSE(jpeg.empty());
    // Starts at a value other than kNone, so the check below proves that DecodeJpeg writes it.
    JpegFailure failure = JpegFailure::kCorrupt;
    const QImage decoded = DecodeJpeg(jpeg, {}, &failure);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(failure, JpegFailure::kNone);
    EXPECT_EQ(decoded.size(), c.image.size());
    // Colour comes back as RGB888 and grey stays one channel. A transparent image comes back as
    // colour, flattened onto white.
    EXPECT_EQ(decoded.format(), c.decoded_format);
    EXPECT_LE(Distance(decoded.pixel(0, 0), c.corner), 8);
    EXPECT_LE(Distance(decoded.pixel(c.image.width() / 2, c.image.height() / 2), c.middle), 8);
  }
}

TEST(JpegTest, LowerQualityGivesFewerBytes) {
  const QImage image = Noise(64, 64);
  // Noise compresses poorly, so quality shows in the size. Quality 500 gives the same bytes as
  // 100, so quality is capped at 100.
  EXPECT_LT(EncodeJpeg(image, 30).size(), EncodeJpeg(image, 90).size());
  EXPECT_EQ(EncodeJpeg(image, 500), EncodeJpeg(image, 100));
  EXPECT_TRUE(EncodeJpeg(QImage()).empty());
}

TEST(JpegTest, DamagedDataIsRefused) {
  const Bytes jpeg = EncodeJpeg(Gradient(64, 48));
  Bytes garbage_after_start = {0xFF, 0xD8};
  garbage_after_start.insert(garbage_after_start.end(), 200, 0x5A);
  Bytes no_frame = jpeg;
  // Four bytes before the height is the second byte of the frame marker.
  no_frame[FrameHeightOffset(jpeg) - 4] = 0xDB;  // the frame marker becomes a table marker
  // Data without the start marker is kNotJpeg, while anything that begins FF D8 and then fails is
  // kCorrupt.
  const struct {
    const char* name;
    Bytes data;
    JpegFailure failure;
  } cases[] = {
      {"empty", {}, JpegFailure::kNotJpeg},
      {"text", {'h', 'e', 'l', 'l', 'o'}, JpegFailure::kNotJpeg},
      {"start marker only", {0xFF, 0xD8}, JpegFailure::kCorrupt},
      {"garbage after the start", garbage_after_start, JpegFailure::kCorrupt},
      {"cut in the header", Bytes(jpeg.begin(), jpeg.begin() + 100), JpegFailure::kCorrupt},
      {"cut in the pixels", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2 + 100),
       JpegFailure::kCorrupt},
      {"no end marker", Bytes(jpeg.begin(), jpeg.end() - 2), JpegFailure::kCorrupt},
      {"frame header damaged", no_frame, JpegFailure::kCorrupt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at kNone, so each expected failure must be written by the call.
    JpegFailure failure = JpegFailure::kNone;
    EXPECT_TRUE(DecodeJpeg(c.data, {}, &failure).isNull());
    EXPECT_EQ(failure, c.failure);
  }
}

TEST(JpegTest, DeclaredSizeIsCheckedBeforeDecoding) {
  const Bytes jpeg = EncodeJpeg(Gradient(64, 48));
  const std::size_t at = FrameHeightOffset(jpeg);
  ASSERT_NE(at, 0u);
  Bytes huge = jpeg;  // 60000 x 60000 declared, the pixels of 64 x 48 follow
  // 0xEA60 is 60000, written big-endian into the height at `at` and the width at at + 2.
  for (const std::size_t i : {at, at + 2}) huge[i] = 0xEA, huge[i + 1] = 0x60;

  // Limits are inclusive: exactly 64 x 48 decodes, and one less on any limit gives kTooLarge.
  // Default limits refuse the declared 60000 x 60000 even though the pixel data is only 64 x 48.
  const struct {
    const char* name;
    Bytes data;
    JpegLimits limits;
    bool decodes;
  } cases[] = {
      {"60000 x 60000", huge, {}, false},
      {"exactly at the limits",
       jpeg,
       {.max_width = 64, .max_height = 48, .max_pixels = 64 * 48},
       true},
      {"too wide", jpeg, {.max_width = 63}, false},
      {"too high", jpeg, {.max_height = 47}, false},
      {"too many pixels", jpeg, {.max_pixels = 64 * 48 - 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JpegFailure failure = JpegFailure::kNone;
    const QImage image = DecodeJpeg(c.data, c.limits, &failure);
    EXPECT_EQ(!image.isNull(), c.decodes);
    EXPECT_EQ(failure, c.decodes ? JpegFailure::kNone : JpegFailure::kTooLarge);
  }
}

TEST(JpegTest, ForeignFilesDecode) {
  // Made by another encoder: CMYK with inverted inks, and progressive in several scans.
  const Bytes cmyk = Fixture("cmyk.jpg");
  const QImage red = DecodeJpeg(cmyk);
  ASSERT_FALSE(red.isNull());
  EXPECT_EQ(red.size(), QSize(16, 8));
  // The wider tolerance of 16 allows for the CMYK-to-RGB conversion.
  EXPECT_LE(Distance(red.pixel(8, 4), qRgb(0xC0, 0x30, 0x20)), 16);

  const Bytes progressive = Fixture("progressive.jpg");
  EXPECT_EQ(DecodeJpeg(progressive).size(), QSize(32, 32));
  JpegFailure failure = JpegFailure::kNone;
  // Allowing only 2 scans refuses this progressive file, and the refusal is reported as kCorrupt.
  EXPECT_TRUE(DecodeJpeg(progressive, {.max_scans = 2}, &failure).isNull());
  EXPECT_EQ(failure, JpegFailure::kCorrupt);
}

TEST(JpegTest, FitsIntoTheByteLimit) {
  constexpr std::size_t kLimit = 20000;
  // A picture that fits at quality 90 is left as it is.
  const QImage small = Gradient(180, 144);
  // When quality 90 already fits, EncodeJpegWithin returns exactly that encoding.
  EXPECT_EQ(EncodeJpegWithin(small, kLimit), EncodeJpeg(small, 90));

  // Noise is the worst case: far above the limit at every quality, so it must shrink.
  const QImage noisy = Noise(1000, 1000);
  // Even quality 40 is over the limit, so fitting must also reduce the picture size.
  ASSERT_GT(EncodeJpeg(noisy, 40).size(), kLimit);
  const Bytes fitted = EncodeJpegWithin(noisy, kLimit);
  ASSERT_FALSE(fitted.empty());
  EXPECT_LE(fitted.size(), kLimit);
  const QImage decoded = DecodeJpeg(fitted);
  ASSERT_FALSE(decoded.isNull());
  // Equal sides show that the square kept its proportions.
  EXPECT_EQ(decoded.width(), decoded.height());
  EXPECT_LT(decoded.width(), 1000);

  // A 4:1 picture keeps its proportions while it shrinks.
  const QImage wide = DecodeJpeg(EncodeJpegWithin(Noise(800, 200), kLimit));
  EXPECT_NEAR(static_cast<double>(wide.width()) / wide.height(), 4.0, 0.1);

  // 10 bytes cannot hold any JPEG, so the result is empty rather than over the limit.
  EXPECT_TRUE(EncodeJpegWithin(noisy, 10).empty());  // not even one pixel fits
  EXPECT_TRUE(EncodeJpegWithin(QImage(), kLimit).empty());
}

}  // namespace
}  // namespace corvane
