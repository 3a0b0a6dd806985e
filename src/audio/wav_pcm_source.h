#pragma once

#include <filesystem>
#include <memory>

#include "platform/wave/pcm_source.h"

namespace corvane {

// A simulated microphone's source that plays the PCM of a WAV file, once and then silence,
// or looped. Throws EWavFileError for a file that cannot be read as 8- or 16-bit PCM.
std::unique_ptr<MemoryPcmSource> MakeWavPcmSource(const std::filesystem::path& path, bool loop);

}  // namespace corvane
