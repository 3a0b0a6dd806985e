#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "audio/audio_component.h"
#include "audio/audio_interfaces.h"

namespace corvane {

// The observer half of a component: its current AudioSource and the hand-off of each block
// to the owner.
class TdeAudioObserver final : public IdeAudioObserver, private TdeAudioComponent::DestroyListener {
 public:
  using DataHandler =
      std::function<void(IdeAudioSubject& subject, const std::uint8_t* data, std::size_t size)>;

  TdeAudioObserver(TdeAudioComponent& owner, DataHandler handler);
  TdeAudioObserver(const TdeAudioObserver&) = delete;
  TdeAudioObserver& operator=(const TdeAudioObserver&) = delete;
  // Leaves the current source's observer list.
  ~TdeAudioObserver();

  // SetAudioSource: raises EACMError "Component cannot observe itself." for the owner and
  // "The selected component is not an audio subject." for a component that delivers no
  // audio. Otherwise leaves the old source and joins the end of the new one's list (also when
  // it is the same source). nullptr only leaves.
  void SetSource(TdeAudioComponent* source);
  TdeAudioComponent* Source() const { return source_; }

  void AudioData(IdeAudioSubject& subject, const std::uint8_t* data, std::size_t size) override;

 private:
  void ComponentDestroyed(TdeAudioComponent& component) override;

  TdeAudioComponent& owner_;
  DataHandler handler_;
  TdeAudioComponent* source_ = nullptr;
};

}  // namespace corvane
