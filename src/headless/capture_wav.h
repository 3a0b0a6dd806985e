#pragma once

#include <filesystem>
#include <vector>

#include "audio/wav_file.h"
#include "audio/wave_format.h"

namespace corvane {

// The microphone's format: 22050 Hz mono 16-bit PCM.
TdeWaveFormat CaptureFormat();

// `audio` in the microphone's format: any rate and channel count of 8- or 16-bit PCM is
// converted (channels mixed down, rate resampled); audio already in that format is kept as
// it is. Throws EACMError when the codec service cannot convert it.
std::vector<std::uint8_t> ToCaptureFormat(const WavAudio& audio);

// Reads a WAV file and converts it to the microphone's format. Throws EWavFileError for a
// file that cannot be read as PCM.
std::vector<std::uint8_t> ReadCaptureWav(const std::filesystem::path& path);

}  // namespace corvane
