/*
 * Binds an observer to a source component. SetSource validates the new source, leaves the old
 * source's observer list and its destroy notifications, then registers with the new source.
 * AudioData forwards each block to the owner's handler.
 */
#include "audio/audio_observer.h"

#include "audio/audio_errors.h"

namespace corvane {

TdeAudioObserver::TdeAudioObserver(TdeAudioComponent& owner, DataHandler handler)
    : owner_(owner), handler_(std::move(handler)) {}

TdeAudioObserver::~TdeAudioObserver() {
  SetSource(nullptr);
}

void TdeAudioObserver::SetSource(TdeAudioComponent* source) {
  if (source == &owner_) throw EACMError("Component cannot observe itself.");
  IdeAudioSubject* subject = source ? source->AsAudioSubject() : nullptr;
  if (source && !subject) throw EACMError("The selected component is not an audio subject.");
  if (source_) {
    // The old source is asked for its subject again; if it no longer returns one, there is no list
    // to leave.
    if (IdeAudioSubject* old = source_->AsAudioSubject()) old->RemoveObserver(*this);
    source_->RemoveFreeNotification(*this);
  }
  source_ = source;
  if (source_) {
    source_->FreeNotification(*this);
    subject->AddObserver(*this);
  }
}

void TdeAudioObserver::AudioData(IdeAudioSubject& subject, const std::uint8_t* data,
                                 std::size_t size) {
  if (handler_) handler_(subject, data, size);
}

void TdeAudioObserver::ComponentDestroyed(TdeAudioComponent& component) {
  // The source is going away together with its observer list: just forget it.
  if (&component == source_) source_ = nullptr;
}

}  // namespace corvane
