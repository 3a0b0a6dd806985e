#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

#include "audio/wave_format.h"

namespace corvane {

// A file that is not a RIFF/WAVE file of 8- or 16-bit PCM, or cannot be read or written.
class EWavFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// PCM audio with its format: whole sample frames only.
struct WavAudio {
  TdeWaveFormat format;
  std::vector<std::uint8_t> data;
};

// Reads a RIFF/WAVE file image of 8- or 16-bit PCM, any rate and channel count. Unknown
// chunks are skipped; a data chunk that claims more bytes than there are is cut to what is
// there, and a trailing partial frame is dropped. Throws EWavFileError for anything else.
WavAudio ParseWav(std::span<const std::uint8_t> bytes);
// The file image of `audio` (its format must be 8- or 16-bit PCM). Throws EWavFileError.
std::vector<std::uint8_t> SerializeWav(const WavAudio& audio);

WavAudio ReadWavFile(const std::filesystem::path& path);
void WriteWavFile(const std::filesystem::path& path, const WavAudio& audio);

}  // namespace corvane
