/*
 * Converts audio from format_in_ to format_out_ through one to three TMiniConvertor stages, found
 * by querying the conversion service. Open builds and opens the chain, and Close tears it down.
 * Convert pushes a block through every stage, then hands the result to observers and
 * on_audio_converted_. As an observer itself, SourceData reopens the chain whenever the incoming
 * format changes.
 */
#include "audio/audio_convertor.h"

#include "audio/audio_errors.h"

namespace corvane {

namespace {
constexpr const char* kActive = "Cannot perform this action while active.";
constexpr const char* kNotActive = "Cannot perform this action while not active.";
constexpr const char* kNotPossible = "Conversion not possible.";
}  // namespace

TdeAudioConvertor::TdeAudioConvertor()
    : subject_(*this, format_out_),
      observer_(*this, [this](IdeAudioSubject& subject, const std::uint8_t* data,
                              std::size_t size) { SourceData(subject, data, size); }) {}

TdeAudioConvertor::~TdeAudioConvertor() {
  if (active_) Close();
}

void TdeAudioConvertor::SetRequestRealTime(bool value) {
  // Stages read the real-time request when they open, so it may change only while the convertor is
  // closed.
  if (active_) throw EACMConversionError(kActive);
  request_real_time_ = value;
}

void TdeAudioConvertor::SetActive(bool value) {
  if (value == active_) return;
  if (value) {
    Open();
  } else {
    Close();
  }
}

bool TdeAudioConvertor::Query(const TdeWaveFormat& from, const TdeWaveFormat& to) const {
  // This is a query-only open that creates no stream, and without a real-time request it also
  // allows non-real-time conversion.
  const std::uint32_t flags =
      ACM_STREAMOPENF_QUERY | (request_real_time_ ? 0 : ACM_STREAMOPENF_NONREALTIME);
  return service_.StreamOpen(nullptr, from.Bytes(), to.Bytes(), flags) == MMSYSERR_NOERROR;
}

void TdeAudioConvertor::Suggest(const TdeWaveFormat& source, TdeWaveFormat& suggestion) const {
  CheckAudioResult<EACMConversionError>(
      service_.FormatSuggest(source.Bytes(),
                             std::span<std::uint8_t>(suggestion.Data(), TdeWaveFormat::kBlockSize),
                             ACM_FORMATSUGGESTF_WFORMATTAG),
      "");
}

void TdeAudioConvertor::BuildChain() {
  stages_.clear();
  formats_.clear();
  const TdeWaveFormat a = format_in_;
  const TdeWaveFormat z = format_out_;
  formats_.push_back(a);
  // Direct conversion comes first. Failing that, the service suggests a PCM format m1 for the
  // input, and if m1 still cannot reach the output, a PCM format m2 suggested from the output
  // bridges them: a→m1→m2→z.
  if (!Query(a, z)) {
    TdeWaveFormat m1 = a;
    m1.SetwFormatTag(TdeWaveFormat::WAVE_FORMAT_PCM);
    Suggest(a, m1);
    if (!Query(a, m1)) throw EACMConversionError(kNotPossible);
    // An intermediate equal to either end would add a stage converting a format to itself.
    if (!m1.IsEqual(a) && !m1.IsEqual(z)) formats_.push_back(m1);
    if (!Query(m1, z)) {
      TdeWaveFormat m2 = m1;
      m2.SetwFormatTag(TdeWaveFormat::WAVE_FORMAT_PCM);
      Suggest(z, m2);
      if (!Query(m1, m2) || !Query(m2, z)) throw EACMConversionError(kNotPossible);
      if (!m2.IsEqual(m1) && !m2.IsEqual(z)) formats_.push_back(m2);
    }
  }
  formats_.push_back(z);
  // With n formats there are n − 1 stages, each converting one format to the next.
  for (std::size_t i = 0; i + 1 < formats_.size(); ++i) {
    stages_.push_back(std::make_unique<TMiniConvertor>(service_, formats_[i], formats_[i + 1]));
  }
}

void TdeAudioConvertor::CloseStages() {
  for (auto& stage : stages_) {
    if (stage->Active()) stage->Close();
  }
}

void TdeAudioConvertor::Open() {
  if (active_) throw EACMConversionError(kActive);
  try {
    BuildChain();
    for (auto& stage : stages_) stage->Open(request_real_time_);
  } catch (...) {
    CloseStages();
    throw;
  }
  active_ = true;
}

void TdeAudioConvertor::Close() {
  if (!active_) throw EACMConversionError(kNotActive);
  if (delivering_) {
    // The block being delivered lives in the last stage: keep the stages until the delivery
    // is over; destroying them then closes them.
    for (auto& stage : stages_) retired_stages_.push_back(std::move(stage));
  } else {
    CloseStages();
  }
  stages_.clear();
  formats_.clear();
  active_ = false;
}

void TdeAudioConvertor::Convert(const std::uint8_t* data, std::size_t size) {
  if (!active_) throw EACMConversionError(kNotActive);
  last_output_ = nullptr;
  last_size_ = 0;
  const std::uint8_t* block = data;
  std::size_t block_size = size;
  for (auto& stage : stages_) {
    const std::uint32_t n =
        stage->Convert(block, block_size, set_8087_fpu_flag_, ACM_STREAMCONVERTF_BLOCKALIGN);
    // A stage that yields no bytes ends the call: last_output_ stays null and no one is notified.
    if (n == 0) return;
    block = stage->OutputBuffer();
    block_size = n;
  }
  last_output_ = block;
  last_size_ = block_size;

  // Only the outermost Convert clears delivering_ and the retired stages, so a nested Convert from
  // an observer never frees buffers the outer delivery still passes on.
  struct DeliveryScope {
    TdeAudioConvertor& self;
    bool outer;
    ~DeliveryScope() {
      if (outer) {
        self.delivering_ = false;
        self.retired_stages_.clear();
      }
    }
  } scope{*this, !delivering_};
  delivering_ = true;
  subject_.Notify(block, block_size);
  if (on_audio_converted_) {
    bool abort = false;
    on_audio_converted_(*this, block, block_size, abort);
  }
}

void TdeAudioConvertor::SourceData(IdeAudioSubject& subject, const std::uint8_t* data,
                                   std::size_t size) {
  // The first block, or one in a new format, reopens the chain for the source's format before
  // converting.
  if (!active_ || !subject.GetFormat().IsEqual(format_in_)) {
    if (active_) Close();
    format_in_.Assign(subject.GetFormat());
    Open();
  }
  Convert(data, size);
}

}  // namespace corvane
