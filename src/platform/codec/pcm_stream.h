#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codec/codec_stream.h"
#include "platform/codec/format_fields.h"

struct soxr;

namespace corvane {

// PCM to PCM: 8 or 16 bits, equal channel counts or mono to and from any count, any sample
// rate. A rate change runs through a streaming resampler whose state lives with the stream.
class PcmStream final : public CodecStream {
 public:
  // Throws std::bad_alloc when the resampler cannot be made.
  PcmStream(const FormatFields& in, const FormatFields& out);
  ~PcmStream() override;

  // True when the pair of valid PCM formats can be converted by this stream.
  static bool Supports(const FormatFields& in, const FormatFields& out);

 protected:
  std::uint64_t DestinationBytesFor(std::uint64_t source_bytes) const override;
  std::uint64_t SourceBytesFor(std::uint64_t destination_bytes) const override;
  void Reserve(std::uint32_t source_length, std::uint32_t destination_length) override;
  MMRESULT Process(const std::uint8_t* src, std::uint32_t src_length, std::uint8_t* dst,
                   std::uint32_t dst_length, std::uint32_t& src_used,
                   std::uint32_t& dst_used) override;
  void Restart() override;

 private:
  struct SoxrDeleter {
    void operator()(soxr* resampler) const;
  };

  // Reads `frames` frames of the input format as 16-bit samples with `mid_channels_` channels.
  void ReadFrames(const std::uint8_t* src, std::uint32_t frames, std::int16_t* mid) const;
  // Writes `frames` frames of `mid_channels_` 16-bit samples in the output format.
  void WriteFrames(const std::int16_t* mid, std::uint32_t frames, std::uint8_t* dst) const;

  FormatFields in_;
  FormatFields out_;
  // Channel count between reading and writing: the smaller of the two, so that a mix-down
  // happens before resampling and a spread to more channels after it.
  std::uint16_t mid_channels_;
  std::unique_ptr<soxr, SoxrDeleter> resampler_;
  std::vector<std::int16_t> mid_in_;
  std::vector<std::int16_t> mid_out_;
};

}  // namespace corvane
