#include "platform/codec/pcm_stream.h"

#include <soxr.h>

#include <algorithm>
#include <new>

namespace corvane {

namespace {

std::int16_t ReadSample(const std::uint8_t* p, std::uint16_t bits) {
  if (bits == 8) return static_cast<std::int16_t>((p[0] - 128) * 256);
  return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

void WriteSample(std::uint8_t* p, std::uint16_t bits, std::int16_t v) {
  if (bits == 8) {
    p[0] = static_cast<std::uint8_t>((v >> 8) + 128);
    return;
  }
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
}

// Room for the output of `frames` input frames: twice the exact ratio plus a little. The
// interpolator delivers the ratio within a few frames per call, so no block is ever cut short.
std::uint64_t ResampledFramesFor(std::uint64_t frames, std::uint32_t in_rate,
                                 std::uint32_t out_rate) {
  if (frames == 0) return 0;
  const std::uint64_t exact = (frames * out_rate + in_rate - 1) / in_rate;
  return 2 * exact + 16;
}

}  // namespace

void PcmStream::SoxrDeleter::operator()(soxr* resampler) const {
  soxr_delete(resampler);
}

bool PcmStream::Supports(const FormatFields& in, const FormatFields& out) {
  return in.channels == out.channels || in.channels == 1 || out.channels == 1;
}

PcmStream::PcmStream(const FormatFields& in, const FormatFields& out)
    : in_(in), out_(out), mid_channels_(std::min(in.channels, out.channels)) {
  if (in_.samples_per_sec != out_.samples_per_sec) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    // Cubic interpolation: it works sample by sample, so every block yields its share of the
    // output at once (a few frames of delay). The filtered recipes work in large transform
    // blocks and hand out their output in bursts, leaving some voice buffers empty, which
    // a level meter reading each buffer sees as silence.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_QQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    resampler_.reset(soxr_create(in_.samples_per_sec, out_.samples_per_sec, mid_channels_, &error,
                                 &io, &quality, &runtime));
    if (error || !resampler_) throw std::bad_alloc();
  }
}

PcmStream::~PcmStream() = default;

std::uint64_t PcmStream::DestinationBytesFor(std::uint64_t source_bytes) const {
  const std::uint64_t frames = source_bytes / in_.block_align;
  if (!resampler_) return frames * out_.block_align;
  return ResampledFramesFor(frames, in_.samples_per_sec, out_.samples_per_sec) * out_.block_align;
}

std::uint64_t PcmStream::SourceBytesFor(std::uint64_t destination_bytes) const {
  const std::uint64_t frames = destination_bytes / out_.block_align;
  if (!resampler_) return frames * in_.block_align;
  return frames * in_.samples_per_sec / out_.samples_per_sec * in_.block_align;
}

void PcmStream::Reserve(std::uint32_t source_length, std::uint32_t destination_length) {
  if (!resampler_) return;
  const std::size_t in_frames = source_length / in_.block_align;
  const std::size_t out_frames = destination_length / out_.block_align;
  if (mid_in_.size() < in_frames * mid_channels_) mid_in_.resize(in_frames * mid_channels_);
  if (mid_out_.size() < out_frames * mid_channels_) mid_out_.resize(out_frames * mid_channels_);
}

void PcmStream::ReadFrames(const std::uint8_t* src, std::uint32_t frames, std::int16_t* mid) const {
  const std::uint16_t bytes = in_.bits_per_sample / 8;
  for (std::uint32_t f = 0; f < frames; ++f) {
    const std::uint8_t* frame = src + std::size_t{f} * in_.block_align;
    std::int16_t* target = mid + std::size_t{f} * mid_channels_;
    if (in_.channels == mid_channels_) {
      for (std::uint16_t c = 0; c < mid_channels_; ++c)
        target[c] = ReadSample(frame + c * bytes, in_.bits_per_sample);
    } else {
      // Mix-down to mono: the mean of all channels.
      std::int32_t sum = 0;
      for (std::uint16_t c = 0; c < in_.channels; ++c)
        sum += ReadSample(frame + c * bytes, in_.bits_per_sample);
      target[0] = static_cast<std::int16_t>(sum / in_.channels);
    }
  }
}

void PcmStream::WriteFrames(const std::int16_t* mid, std::uint32_t frames,
                            std::uint8_t* dst) const {
  const std::uint16_t bytes = out_.bits_per_sample / 8;
  for (std::uint32_t f = 0; f < frames; ++f) {
    const std::int16_t* source = mid + std::size_t{f} * mid_channels_;
    std::uint8_t* frame = dst + std::size_t{f} * out_.block_align;
    for (std::uint16_t c = 0; c < out_.channels; ++c) {
      // Spread from mono: every channel gets the one sample.
      const std::int16_t v = out_.channels == mid_channels_ ? source[c] : source[0];
      WriteSample(frame + c * bytes, out_.bits_per_sample, v);
    }
  }
}

MMRESULT PcmStream::Process(const std::uint8_t* src, std::uint32_t src_length, std::uint8_t* dst,
                            std::uint32_t dst_length, std::uint32_t& src_used,
                            std::uint32_t& dst_used) {
  const std::uint32_t in_frames = src_length / in_.block_align;
  const std::uint32_t out_capacity = dst_length / out_.block_align;
  if (!resampler_) {
    // Same rate: frame by frame through a small stack buffer.
    const std::uint32_t frames = std::min(in_frames, out_capacity);
    std::int16_t mid[256];
    const std::uint32_t chunk = static_cast<std::uint32_t>(std::size(mid)) / mid_channels_;
    for (std::uint32_t done = 0; done < frames;) {
      const std::uint32_t n = std::min(chunk, frames - done);
      ReadFrames(src + std::size_t{done} * in_.block_align, n, mid);
      WriteFrames(mid, n, dst + std::size_t{done} * out_.block_align);
      done += n;
    }
    src_used = frames * in_.block_align;
    dst_used = frames * out_.block_align;
    return MMSYSERR_NOERROR;
  }
  // The prepared lengths bound these; Reserve made room for them.
  const std::uint32_t frames_in = std::min<std::uint32_t>(
      in_frames, static_cast<std::uint32_t>(mid_in_.size() / mid_channels_));
  const std::uint32_t frames_out = std::min<std::uint32_t>(
      out_capacity, static_cast<std::uint32_t>(mid_out_.size() / mid_channels_));
  src_used = 0;
  dst_used = 0;
  if (frames_in == 0 || frames_out == 0) return MMSYSERR_NOERROR;
  ReadFrames(src, frames_in, mid_in_.data());
  std::size_t idone = 0;
  std::size_t odone = 0;
  if (soxr_process(resampler_.get(), mid_in_.data(), frames_in, &idone, mid_out_.data(), frames_out,
                   &odone) != nullptr) {
    return MMSYSERR_ERROR;
  }
  WriteFrames(mid_out_.data(), static_cast<std::uint32_t>(odone), dst);
  src_used = static_cast<std::uint32_t>(idone) * in_.block_align;
  dst_used = static_cast<std::uint32_t>(odone) * out_.block_align;
  return MMSYSERR_NOERROR;
}

void PcmStream::Restart() {
  if (resampler_) soxr_clear(resampler_.get());
}

}  // namespace corvane
