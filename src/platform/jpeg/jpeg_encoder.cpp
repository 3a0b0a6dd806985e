#include "platform/jpeg/jpeg_encoder.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/jpeg/jpeg_error_trap.h"

namespace corvane {
namespace {

// The pixels in a layout libjpeg takes: Grayscale8 or RGB888.
QImage EncoderInput(const QImage& image) {
  if (image.format() == QImage::Format_Grayscale8) return image;
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB888);
  QImage flat(image.size(), QImage::Format_RGB888);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, image);
  return flat;
}

// The buffer libjpeg's memory destination allocates with malloc.
struct OutputBuffer {
  unsigned char* data = nullptr;
  unsigned long size = 0;
  ~OutputBuffer() { std::free(data); }
};

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const QImage& image, int quality) {
  if (image.isNull()) return {};
  const QImage input = EncoderInput(image);
  if (input.isNull()) return {};
  const bool grey = input.format() == QImage::Format_Grayscale8;

  // Everything that changes after setjmp lives on the heap (see JpegErrorTrap).
  auto output = std::make_unique<OutputBuffer>();
  auto trap = std::make_unique<JpegErrorTrap>();
  auto cinfo = std::make_unique<jpeg_compress_struct>();
  cinfo->err = trap->Install();
  if (setjmp(trap->jump)) {
    jpeg_destroy_compress(cinfo.get());
    return {};
  }
  jpeg_create_compress(cinfo.get());
  jpeg_mem_dest(cinfo.get(), &output->data, &output->size);
  cinfo->image_width = static_cast<JDIMENSION>(input.width());
  cinfo->image_height = static_cast<JDIMENSION>(input.height());
  cinfo->input_components = grey ? 1 : 3;
  cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(cinfo.get());
  jpeg_set_quality(cinfo.get(), std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(cinfo.get(), TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    // libjpeg only reads the row; constScanLine avoids a copy of the shared pixels.
    JSAMPROW row =
        const_cast<JSAMPROW>(input.constScanLine(static_cast<int>(cinfo->next_scanline)));
    jpeg_write_scanlines(cinfo.get(), &row, 1);
  }
  jpeg_finish_compress(cinfo.get());
  jpeg_destroy_compress(cinfo.get());
  return std::vector<std::uint8_t>(output->data, output->data + output->size);
}

}  // namespace corvane
