#pragma once

#include <vector>

namespace corvane {

class IdeAudioSubject;

// Base of the audio library's components (devices, converter, level tap). It answers whether
// the component is an audio subject and tells registered listeners when it is destroyed, so
// that an observer never keeps a source that no longer exists.
class TdeAudioComponent {
 public:
  class DestroyListener {
   public:
    virtual void ComponentDestroyed(TdeAudioComponent& component) = 0;

   protected:
    ~DestroyListener() = default;
  };

  TdeAudioComponent() = default;
  TdeAudioComponent(const TdeAudioComponent&) = delete;
  TdeAudioComponent& operator=(const TdeAudioComponent&) = delete;
  virtual ~TdeAudioComponent();

  // The component's subject interface, or nullptr when it produces no audio.
  virtual IdeAudioSubject* AsAudioSubject() { return nullptr; }

  // Registers `listener` once (repeated calls keep one entry) to be told of destruction.
  void FreeNotification(DestroyListener& listener);
  void RemoveFreeNotification(DestroyListener& listener);

 private:
  std::vector<DestroyListener*> destroy_listeners_;
};

}  // namespace corvane
