#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/codec/mm_result.h"

namespace corvane {

// The exception family of the audio library. Every failure carries a fixed English text.
class EACMError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EACMCodecError : public EACMError {
 public:
  using EACMError::EACMError;
};

class EACMConversionError : public EACMError {
 public:
  using EACMError::EACMError;
};

class EACMAudioIOError : public EACMError {
 public:
  using EACMError::EACMError;
};

class EACMAudioInError : public EACMAudioIOError {
 public:
  using EACMAudioIOError::EACMAudioIOError;
};

class EACMAudioOutError : public EACMAudioIOError {
 public:
  using EACMAudioIOError::EACMAudioIOError;
};

class EACMControlError : public EACMError {
 public:
  using EACMError::EACMError;
};

class EOscilloscopeError : public EACMControlError {
 public:
  using EACMControlError::EACMControlError;
};

// The message CheckAudioResult raises for a non-zero result: the fixed text of the result,
// preceded by `context` and "\r\n" when the context is not empty.
std::string AudioResultMessage(MMRESULT result, std::string_view context);

// Every wave-audio and codec call passes its result through here: 0 does nothing, anything
// else raises E with AudioResultMessage(result, context).
template <class E>
void CheckAudioResult(MMRESULT result, std::string_view context) {
  if (result != MMSYSERR_NOERROR) throw E(AudioResultMessage(result, context));
}

}  // namespace corvane
