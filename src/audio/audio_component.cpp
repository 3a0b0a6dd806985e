#include "audio/audio_component.h"

#include <algorithm>
#include <utility>

namespace corvane {

TdeAudioComponent::~TdeAudioComponent() {
  // Listeners forget this component; none of them may call back into it any more.
  std::vector<DestroyListener*> listeners = std::move(destroy_listeners_);
  destroy_listeners_.clear();
  for (DestroyListener* listener : listeners) listener->ComponentDestroyed(*this);
}

void TdeAudioComponent::FreeNotification(DestroyListener& listener) {
  if (std::find(destroy_listeners_.begin(), destroy_listeners_.end(), &listener) ==
      destroy_listeners_.end()) {
    destroy_listeners_.push_back(&listener);
  }
}

void TdeAudioComponent::RemoveFreeNotification(DestroyListener& listener) {
  std::erase(destroy_listeners_, &listener);
}

}  // namespace corvane
