#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "audio/audio_interfaces.h"

namespace corvane {

class TdeAudioComponent;

// The subject half of a component: its observer list and the delivery of each block.
class TdeAudioSubject final : public IdeAudioSubject {
 public:
  // Called when an observer raises during Notify. Setting `raise` to false swallows the
  // exception and delivery goes on with the next observer.
  using ErrorHandler = std::function<void(TdeAudioSubject& subject, IdeAudioObserver& observer,
                                          const std::exception& error, bool& raise)>;

  // `format` is the owner's live descriptor of the blocks it delivers.
  TdeAudioSubject(TdeAudioComponent& owner, TdeWaveFormat& format);
  TdeAudioSubject(const TdeAudioSubject&) = delete;
  TdeAudioSubject& operator=(const TdeAudioSubject&) = delete;

  void AddObserver(IdeAudioObserver& observer) override;
  void RemoveObserver(IdeAudioObserver& observer) override;
  TdeWaveFormat& GetFormat() override { return format_; }

  // Hands one block to every observer in order. An observer may remove itself (or others)
  // during its call; the observer that moves into its place is still called.
  void Notify(const std::uint8_t* data, std::size_t size);

  TdeAudioComponent& Owner() const { return owner_; }
  std::size_t ObserverCount() const { return observers_.size(); }

  bool RaiseExceptionDefault() const { return raise_exception_default_; }
  void SetRaiseExceptionDefault(bool value) { raise_exception_default_ = value; }
  void SetErrorHandler(ErrorHandler handler) { error_handler_ = std::move(handler); }

 private:
  TdeAudioComponent& owner_;
  TdeWaveFormat& format_;
  std::vector<IdeAudioObserver*> observers_;
  bool raise_exception_default_ = true;
  ErrorHandler error_handler_;
};

}  // namespace corvane
