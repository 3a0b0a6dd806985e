/*
 * Decodes a JPEG held in memory into a QImage through libjpeg. DecodeJpeg checks the
 * start-of-image marker and installs JpegErrorTrap and JpegScanLimit, so that any libjpeg error,
 * damage warning or excess scan jumps back to its setjmp. It then reads the header, refuses
 * declared sizes beyond JpegLimits, and decodes row by row straight into the image, turning CMYK
 * rows into RGB32 in place.
 */
#include "platform/jpeg/jpeg_decoder.h"

#include <memory>

#include "platform/jpeg/jpeg_error_trap.h"

namespace corvane {
namespace {

// CMYK decoded in place into an RGB32 row. Files with the Adobe marker hold the inks
// inverted (255: no ink), the others hold them as they are.
void CmykToRgb32(std::uint8_t* row, int width, bool inverted) {
  // In place works because a CMYK pixel and an RGB32 pixel both take four bytes, and pixel x is
  // read before it is written. Example without the Adobe marker: c=0 and k=0 flip to 255 and 255,
  // so red is 255*255/255 = 255.
  auto* out = reinterpret_cast<QRgb*>(row);
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* p = row + 4 * x;
    int c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
  }
}

bool WithinLimits(const jpeg_decompress_struct& cinfo, const JpegLimits& limits) {
  // Widened to 64 bits so that the pixel product cannot wrap; the defaults allow 4096 x 4096 =
  // 16777216 pixels.
  return static_cast<std::int64_t>(cinfo.image_width) <= limits.max_width &&
         static_cast<std::int64_t>(cinfo.image_height) <= limits.max_height &&
         static_cast<std::int64_t>(cinfo.image_width) * cinfo.image_height <= limits.max_pixels;
}

}  // namespace

QImage DecodeJpeg(std::span<const std::uint8_t> data, const JpegLimits& limits,
                  JpegFailure* failure) {
  auto fail = [failure](JpegFailure why) {
    if (failure) *failure = why;
    return QImage();
  };
  if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8) return fail(JpegFailure::kNotJpeg);

  // Everything that changes after setjmp lives on the heap (see JpegErrorTrap).
  auto image = std::make_unique<QImage>();
  auto trap = std::make_unique<JpegErrorTrap>();
  auto scans = std::make_unique<JpegScanLimit>();
  auto cinfo = std::make_unique<jpeg_decompress_struct>();
  cinfo->err = trap->Install();
  // Every libjpeg error, damage warning or scan over the limit lands here with a nonzero setjmp
  // value.
  if (setjmp(trap->jump)) {
    jpeg_destroy_decompress(cinfo.get());
    return fail(JpegFailure::kCorrupt);
  }
  jpeg_create_decompress(cinfo.get());
  // Set after jpeg_create_decompress, which clears the struct apart from err.
  cinfo->progress = scans->Install(limits.max_scans);
  jpeg_mem_src(cinfo.get(), data.data(), data.size());
  jpeg_read_header(cinfo.get(), TRUE);
  // Checked before jpeg_start_decompress, so nothing is allocated for a refused size.
  if (!WithinLimits(*cinfo, limits)) {
    jpeg_destroy_decompress(cinfo.get());
    return fail(JpegFailure::kTooLarge);
  }

  QImage::Format format = QImage::Format_RGB888;
  switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo->out_color_space = JCS_GRAYSCALE;
      format = QImage::Format_Grayscale8;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      // libjpeg turns YCCK into CMYK; the loop below then turns each row into RGB32.
      cinfo->out_color_space = JCS_CMYK;
      format = QImage::Format_RGB32;
      break;
    default:
      cinfo->out_color_space = JCS_RGB;
  }
  jpeg_start_decompress(cinfo.get());
  *image =
      QImage(static_cast<int>(cinfo->output_width), static_cast<int>(cinfo->output_height), format);
  if (image->isNull()) {
    jpeg_destroy_decompress(cinfo.get());
    return fail(JpegFailure::kTooLarge);
  }
  while (cinfo->output_scanline < cinfo->output_height) {
    const int line = static_cast<int>(cinfo->output_scanline);
    JSAMPROW row = image->scanLine(line);
    jpeg_read_scanlines(cinfo.get(), &row, 1);
    if (format == QImage::Format_RGB32) CmykToRgb32(row, image->width(), cinfo->saw_Adobe_marker);
  }
  jpeg_finish_decompress(cinfo.get());
  jpeg_destroy_decompress(cinfo.get());
  if (failure) *failure = JpegFailure::kNone;
  return std::move(*image);
}

}  // namespace corvane
