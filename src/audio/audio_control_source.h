#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/audio_component.h"
#include "audio/audio_convertor.h"
#include "audio/audio_events.h"
#include "audio/audio_observer.h"
#include "audio/audio_subject.h"
#include "audio/wave_format.h"

namespace corvane {

// A level tap: observes an audio source, converts each block to the analysis format
// (16-bit stereo PCM at 48000 Hz), keeps that block's samples split by channel with the peak
// level of each, and passes the converted block on to its own observers (the displays),
// then raises OnDataChanged. A mono source comes out with the same samples on both channels,
// so the left level is the peak of the resampled block.
//
// A tap that only feeds displays can be told to rest while nobody watches it (no observer,
// no OnDataChanged): a block that arrives then is neither converted nor analysed, and the
// tap shows no samples and no level. The first block watched again is converted as the
// start of a new stream, just as by a tap that has only now been set up.
class TdeAudioControlSource : public TdeAudioComponent {
 public:
  TdeAudioControlSource();

  // PCM, 2 channels, 48000 Hz, 16 bits.
  static TdeWaveFormat AnalysisFormat() { return TdeWaveFormat::Pcm(2, 48000, 16); }

  IdeAudioSubject* AsAudioSubject() override { return &subject_; }
  TdeAudioSubject& Subject() { return subject_; }

  TdeAudioComponent* AudioSource() const { return observer_.Source(); }
  void SetAudioSource(TdeAudioComponent* source) { observer_.SetSource(source); }
  void SetOnObserverError(TObserverErrorEvent handler) {
    subject_.SetErrorHandler(std::move(handler));
  }

  TNotifyEvent OnDataChanged;

  void SetRestsUnwatched(bool value) { rests_unwatched_ = value; }

  // The last analysed block: samples per channel, and each channel's largest absolute
  // sample (0 to 32767; a sample of -32768 has no 16-bit magnitude and never counts).
  int SampleCount() const { return sample_count_; }
  std::span<const std::int16_t> LeftSamples() const { return {left_.data(), Count()}; }
  std::span<const std::int16_t> RightSamples() const { return {right_.data(), Count()}; }
  std::int16_t LeftLevel() const { return left_level_; }
  std::int16_t RightLevel() const { return right_level_; }

  const TdeAudioConvertor& Converter() const { return converter_; }

 private:
  void SourceData(IdeAudioSubject& subject, const std::uint8_t* data, std::size_t size);
  void Analyse(const std::uint8_t* data, std::size_t size);
  bool Watched() const { return subject_.ObserverCount() > 0 || OnDataChanged; }
  std::size_t Count() const { return static_cast<std::size_t>(sample_count_); }

  TdeAudioConvertor converter_;
  TdeWaveFormat format_ = AnalysisFormat();
  int sample_count_ = 0;
  std::vector<std::int16_t> left_;
  std::vector<std::int16_t> right_;
  std::int16_t left_level_ = 0;
  std::int16_t right_level_ = 0;
  bool rests_unwatched_ = false;
  bool resting_ = false;  // blocks went by unconverted since the last analysed one
  TdeAudioSubject subject_;
  TdeAudioObserver observer_;
};

}  // namespace corvane
