#include "speech.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace corvane::test_support {

namespace fs = std::filesystem;

WavAudio SpokenWords(std::string_view words) {
  std::string dir = (fs::temp_directory_path() / "corvane-speech-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return {};
  const fs::path wav = fs::path(dir) / "speech.wav";
  // The words go to the shell in single quotes; a quote inside them ends and reopens those.
  std::string quoted;
  for (const char c : words) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  const std::string command =
      "espeak-ng -v en -w '" + wav.string() + "' '" + quoted + "' >/dev/null 2>&1";
  WavAudio audio;
  try {
    if (std::system(command.c_str()) == 0) audio = ReadWavFile(wav);
  } catch (const std::exception&) {
    audio = {};
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return audio;
}

}  // namespace corvane::test_support
