#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audio/audio_component.h"
#include "audio/audio_observer.h"
#include "audio/audio_subject.h"
#include "audio/mini_convertor.h"
#include "audio/wave_format.h"
#include "platform/codec/codec_service.h"

namespace corvane {

class TdeAudioConvertor;

// Raised after each delivered block; `abort` is not consulted.
using TAbortableBufferEvent = std::function<void(
    TdeAudioConvertor& sender, const std::uint8_t* data, std::size_t size, bool& abort)>;

// Converts blocks from FormatIn to FormatOut through a chain of one to three codec stages
// (a PCM intermediate where no direct stream exists) and delivers each result to its
// observers, then to OnAudioConverted. As an observer of an AudioSource it follows that
// source's format by itself. Buffers are allocated at the first convertible block of each
// stage and recycled, so steady-state conversion allocates nothing. Not re-entrant: the
// delivered block is the last stage's output buffer, overwritten by the next Convert.
class TdeAudioConvertor : public TdeAudioComponent {
 public:
  TdeAudioConvertor();
  ~TdeAudioConvertor() override;

  IdeAudioSubject* AsAudioSubject() override { return &subject_; }
  TdeAudioSubject& Subject() { return subject_; }

  const TdeWaveFormat& FormatIn() const { return format_in_; }
  void SetFormatIn(const TdeWaveFormat& format) { format_in_.Assign(format); }
  const TdeWaveFormat& FormatOut() const { return format_out_; }
  void SetFormatOut(const TdeWaveFormat& format) { format_out_.Assign(format); }

  bool RequestRealTime() const { return request_real_time_; }
  // EACMConversionError "Cannot perform this action while active." while active.
  void SetRequestRealTime(bool value);
  bool Set8087FPUFlag() const { return set_8087_fpu_flag_; }
  void SetSet8087FPUFlag(bool value) { set_8087_fpu_flag_ = value; }

  TdeAudioComponent* AudioSource() const { return observer_.Source(); }
  void SetAudioSource(TdeAudioComponent* source) { observer_.SetSource(source); }

  void SetOnAudioConverted(TAbortableBufferEvent handler) {
    on_audio_converted_ = std::move(handler);
  }

  bool Active() const { return active_; }
  void SetActive(bool value);
  // Builds the chain and opens its stages. EACMConversionError "Cannot perform this action
  // while active." when active, "Conversion not possible." when no chain exists; on any
  // failure no stage stays open and the converter stays inactive.
  void Open();
  // EACMConversionError "Cannot perform this action while not active." when inactive.
  void Close();
  // Pushes one block through the chain and delivers the result, if any.
  void Convert(const std::uint8_t* data, std::size_t size);

  const std::vector<TdeWaveFormat>& Formats() const { return formats_; }
  std::size_t StageCount() const { return stages_.size(); }
  const TMiniConvertor& Stage(std::size_t index) const { return *stages_.at(index); }
  const std::uint8_t* LastOutput() const { return last_output_; }
  std::size_t LastSize() const { return last_size_; }

 private:
  void BuildChain();
  bool Query(const TdeWaveFormat& from, const TdeWaveFormat& to) const;
  // `suggestion` keeps its tag; the service fills in the rest for `source`.
  void Suggest(const TdeWaveFormat& source, TdeWaveFormat& suggestion) const;
  void CloseStages();
  void SourceData(IdeAudioSubject& subject, const std::uint8_t* data, std::size_t size);

  CodecService service_;
  TdeWaveFormat format_in_;
  TdeWaveFormat format_out_;
  bool request_real_time_ = false;
  bool set_8087_fpu_flag_ = true;
  bool active_ = false;
  std::vector<TdeWaveFormat> formats_;
  std::vector<std::unique_ptr<TMiniConvertor>> stages_;
  // Stages closed by an observer while their output was being delivered; freed once the
  // delivery is over so that no observer is handed freed memory.
  std::vector<std::unique_ptr<TMiniConvertor>> retired_stages_;
  bool delivering_ = false;
  const std::uint8_t* last_output_ = nullptr;
  std::size_t last_size_ = 0;
  TAbortableBufferEvent on_audio_converted_;
  TdeAudioSubject subject_;
  TdeAudioObserver observer_;
};

}  // namespace corvane
