#pragma once

#include <string_view>

#include "audio/wav_file.h"

namespace corvane::test_support {

// `words` spoken by espeak-ng (English voice): 22050 Hz mono 16-bit PCM, the microphone's
// format. Empty data when espeak-ng is missing or fails.
WavAudio SpokenWords(std::string_view words);

}  // namespace corvane::test_support
