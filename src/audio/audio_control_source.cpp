/*
 * Implements the level tap. SourceData decides, block by block, whether to rest, reopen the
 * converter for a new source format, or convert. Analyse then splits the converter's last output
 * into per-channel 16-bit samples and peaks before the block goes to the tap's observers.
 */
#include "audio/audio_control_source.h"

#include <algorithm>
#include <limits>

namespace corvane {
namespace {

// |sample| in 16 bits: -32768 has no positive counterpart and stays negative.
std::int16_t Magnitude16(std::int16_t sample) {
  // Negating -32768 would overflow int16, so it comes back unchanged, and being negative it loses
  // to any level in std::max.
  if (sample == std::numeric_limits<std::int16_t>::min()) return sample;
  return static_cast<std::int16_t>(sample < 0 ? -sample : sample);
}

std::int16_t Sample16(const std::uint8_t* at) {
  // The sample is little-endian: bytes 0x34 0x12 give 0x1234.
  return static_cast<std::int16_t>(at[0] | (at[1] << 8));
}

}  // namespace

TdeAudioControlSource::TdeAudioControlSource()
    : subject_(*this, format_),
      observer_(*this, [this](IdeAudioSubject& subject, const std::uint8_t* data,
                              std::size_t size) { SourceData(subject, data, size); }) {}

void TdeAudioControlSource::SourceData(IdeAudioSubject& subject, const std::uint8_t* data,
                                       std::size_t size) {
  if (rests_unwatched_ && !Watched()) {
    // Samples and levels are cleared once, on the first unwatched block, so no stale level stays
    // on show.
    if (!resting_) {
      resting_ = true;
      sample_count_ = 0;
      left_level_ = 0;
      right_level_ = 0;
    }
    return;
  }
  // Follow the source's format: reopen the converter whenever it changes. After a rest the
  // converter starts afresh: the blocks it would have carried over from are gone.
  if (resting_ && converter_.Active()) converter_.Close();
  resting_ = false;
  if (!converter_.Active() || !subject.GetFormat().IsEqual(converter_.FormatIn())) {
    if (converter_.Active()) converter_.Close();
    converter_.SetFormatIn(subject.GetFormat());
    converter_.SetFormatOut(format_);
    converter_.Open();
  }
  converter_.Convert(data, size);
  Analyse(converter_.LastOutput(), converter_.LastSize());
  subject_.Notify(converter_.LastOutput(), converter_.LastSize());
  if (OnDataChanged) OnDataChanged(*this);
}

void TdeAudioControlSource::Analyse(const std::uint8_t* data, std::size_t size) {
  // Each frame is four bytes, two per channel, so a 1920-byte block gives 480 frames. A null
  // output, when the converter produced nothing, gives none.
  const std::size_t frames = data == nullptr ? 0 : size / 4;
  // The buffers only grow: smaller blocks reuse them, and sample_count_ bounds what the spans
  // expose.
  if (frames > left_.size()) {
    left_.assign(frames, 0);
    right_.assign(frames, 0);
  }
  sample_count_ = static_cast<int>(frames);
  left_level_ = 0;
  right_level_ = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    left_[f] = Sample16(data + 4 * f);
    right_[f] = Sample16(data + 4 * f + 2);
    left_level_ = std::max(left_level_, Magnitude16(left_[f]));
    right_level_ = std::max(right_level_, Magnitude16(right_[f]));
  }
}

}  // namespace corvane
