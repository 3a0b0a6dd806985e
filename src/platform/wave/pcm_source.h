#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/wave/wave_types.h"

namespace corvane {

// An endless stream of PCM bytes that a simulated microphone hears. Reads may split sample
// frames; the next read goes on where the last one stopped.
class PcmSource {
 public:
  virtual ~PcmSource() = default;
  virtual WaveFormat Format() const = 0;
  virtual void Read(std::span<std::uint8_t> out) = 0;
};

// Silence: 0 for 16-bit samples, 0x80 for 8-bit ones.
class SilenceSource : public PcmSource {
 public:
  explicit SilenceSource(const WaveFormat& format) : format_(format) {}
  WaveFormat Format() const override { return format_; }
  void Read(std::span<std::uint8_t> out) override;

 private:
  WaveFormat format_;
};

// A sine tone of `frequency` Hz at `amplitude` (0 to 1 of full scale), the same on every
// channel, starting at phase 0.
class ToneSource : public PcmSource {
 public:
  ToneSource(const WaveFormat& format, double frequency, double amplitude);
  WaveFormat Format() const override { return format_; }
  void Read(std::span<std::uint8_t> out) override;

 private:
  int SampleAt(std::uint64_t frame) const;

  WaveFormat format_;
  double frequency_;
  double amplitude_;
  std::uint64_t position_ = 0;  // bytes read so far
};

// Recorded PCM (a WAV file's data, say) played once and followed by silence, or looped.
class MemoryPcmSource : public PcmSource {
 public:
  MemoryPcmSource(const WaveFormat& format, std::vector<std::uint8_t> bytes, bool loop);
  WaveFormat Format() const override { return format_; }
  void Read(std::span<std::uint8_t> out) override;
  // True once a source that does not loop has handed out all its bytes.
  bool Finished() const { return !loop_ && position_ >= bytes_.size(); }

 private:
  WaveFormat format_;
  std::vector<std::uint8_t> bytes_;
  bool loop_;
  std::size_t position_ = 0;
  SilenceSource silence_;
};

}  // namespace corvane
