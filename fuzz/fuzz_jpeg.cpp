#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/jpeg/jpeg_decoder.h"

// The decoder of profile photos and flag pictures. Whatever it is given, it returns, and a
// picture it returns lies within the limits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const corvane::JpegLimits limits;
  const QImage image = corvane::DecodeJpeg({data, size}, limits);
  if (!image.isNull() && (image.width() > limits.max_width || image.height() > limits.max_height))
    std::abort();
  return 0;
}
