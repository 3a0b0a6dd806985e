/*
 * Produces the PCM bytes for simulated input. Silence fills with the format's mid-level. The tone
 * works out each byte from its absolute byte position, so reads may split frames. The memory
 * source copies recorded bytes, loops or hands over to silence at the end.
 */
#include "platform/wave/pcm_source.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace corvane {

void SilenceSource::Read(std::span<std::uint8_t> out) {
  // 8-bit PCM is unsigned with its midpoint at 0x80; 16-bit is signed with its midpoint at 0.
  std::fill(out.begin(), out.end(), format_.bits_per_sample == 8 ? 0x80 : 0x00);
}

ToneSource::ToneSource(const WaveFormat& format, double frequency, double amplitude)
    : format_(format), frequency_(frequency), amplitude_(std::clamp(amplitude, 0.0, 1.0)) {}

int ToneSource::SampleAt(std::uint64_t frame) const {
  // The phase comes from the absolute frame index, so the tone is continuous across reads.
  const double phase = 2.0 * std::numbers::pi * frequency_ * static_cast<double>(frame) /
                       static_cast<double>(format_.samples_per_sec);
  const double full = format_.bits_per_sample == 8 ? 127.0 : 32767.0;
  return static_cast<int>(std::lround(amplitude_ * full * std::sin(phase)));
}

void ToneSource::Read(std::span<std::uint8_t> out) {
  // A block_align of 0 counts as 1, so the division below never divides by zero.
  const std::uint64_t frame_bytes = std::max<std::uint16_t>(format_.block_align, 1);
  const std::uint64_t sample_bytes = format_.bits_per_sample == 8 ? 1 : 2;
  for (std::uint8_t& byte : out) {
    const std::uint64_t frame = position_ / frame_bytes;
    // For 16-bit stereo, block_align is 4: offsets 0 to 3 in a frame give within 0, 1, 0, 1, the
    // low and high byte of each channel.
    const std::uint64_t within = (position_ % frame_bytes) % sample_bytes;
    const int sample = SampleAt(frame);
    if (sample_bytes == 1) {
      // A sample from -127 to 127 becomes 1 to 255 around the unsigned midpoint.
      byte = static_cast<std::uint8_t>(sample + 128);
    } else {
      const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(sample));
      // Low byte first: a sample of -1 gives 0xFF, then 0xFF.
      byte = static_cast<std::uint8_t>(within == 0 ? word & 0xFF : word >> 8);
    }
    ++position_;
  }
}

MemoryPcmSource::MemoryPcmSource(const WaveFormat& format, std::vector<std::uint8_t> bytes,
                                 bool loop)
    : format_(format), bytes_(std::move(bytes)), loop_(loop), silence_(format) {}

void MemoryPcmSource::Read(std::span<std::uint8_t> out) {
  while (!out.empty()) {
    if (position_ >= bytes_.size()) {
      if (!loop_ || bytes_.empty()) {
        silence_.Read(out);
        // The position stays at the end, so Finished stays true.
        position_ = bytes_.size();
        return;
      }
      // Looping starts over from the first byte within the same read.
      position_ = 0;
    }
    const std::size_t n = std::min(out.size(), bytes_.size() - position_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n, out.begin());
    position_ += n;
    out = out.subspan(n);
  }
}

}  // namespace corvane
