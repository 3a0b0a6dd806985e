/*
 * Decides whether a WaveFormat is PCM the wave devices accept, failing at the first field out of
 * range.
 */
#include "platform/wave/wave_types.h"

namespace corvane {

bool IsDevicePcm(const WaveFormat& format) {
  if (format.format_tag != kWaveFormatPcm) return false;
  if (format.bits_per_sample != 8 && format.bits_per_sample != 16) return false;
  if (format.channels < 1 || format.channels > 8) return false;
  // Integer math: 2 channels of 16 bits need a block align of 2 × 16 / 8 = 4.
  if (format.block_align != format.channels * format.bits_per_sample / 8) return false;
  return format.samples_per_sec >= 1000 && format.samples_per_sec <= 384000;
}

}  // namespace corvane
