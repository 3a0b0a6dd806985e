#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "audio/audio_subject.h"

namespace corvane {

class TdeAudioComponent;

// The event shapes of the audio components.
using TNotifyEvent = std::function<void(TdeAudioComponent& sender)>;
using TBufferEvent =
    std::function<void(TdeAudioComponent& sender, const std::uint8_t* data, std::size_t size)>;
// Decides whether an observer's exception leaves Notify (raise stays true) or is swallowed.
using TObserverErrorEvent = TdeAudioSubject::ErrorHandler;

}  // namespace corvane
