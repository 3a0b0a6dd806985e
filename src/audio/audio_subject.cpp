/*
 * Keeps the ordered observer list of one component and delivers each block to every entry,
 * tolerating observers that remove themselves during delivery.
 */
#include "audio/audio_subject.h"

#include <algorithm>

namespace corvane {

TdeAudioSubject::TdeAudioSubject(TdeAudioComponent& owner, TdeWaveFormat& format)
    : owner_(owner), format_(format) {}

void TdeAudioSubject::AddObserver(IdeAudioObserver& observer) {
  observers_.push_back(&observer);
}

void TdeAudioSubject::RemoveObserver(IdeAudioObserver& observer) {
  auto it = std::find(observers_.begin(), observers_.end(), &observer);
  if (it != observers_.end()) observers_.erase(it);
}

void TdeAudioSubject::Notify(const std::uint8_t* data, std::size_t size) {
  std::size_t index = 0;
  // Indexing instead of iterators keeps the loop valid while entries are added or removed, and an
  // observer appended during Notify is reached in the same pass.
  while (index < observers_.size()) {
    IdeAudioObserver* observer = observers_[index];
    // Advances past `observer` unless it removed itself, in which case the next one has
    // moved into its slot.
    auto advance = [&] {
      if (index < observers_.size() && observers_[index] == observer) ++index;
    };
    try {
      observer->AudioData(*this, data, size);
    } catch (const std::exception& error) {
      // Only std::exception is offered to the error handler; any other exception leaves Notify at
      // once.
      bool raise = raise_exception_default_;
      if (error_handler_) error_handler_(*this, *observer, error, raise);
      if (raise) throw;
    }
    advance();
  }
}

}  // namespace corvane
