/*
 * Loads a WAV file fully into memory and wraps its samples, with the device format derived from
 * the file's format, in a PCM source that plays once or loops.
 */
#include "audio/wav_pcm_source.h"

#include <utility>

#include "audio/audio_io.h"
#include "audio/wav_file.h"

namespace corvane {

std::unique_ptr<MemoryPcmSource> MakeWavPcmSource(const std::filesystem::path& path, bool loop) {
  WavAudio audio = ReadWavFile(path);
  return std::make_unique<MemoryPcmSource>(DeviceFormatOf(audio.format), std::move(audio.data),
                                           loop);
}

}  // namespace corvane
