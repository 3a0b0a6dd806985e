#include "headless/capture_wav.h"

#include <algorithm>

#include "audio/audio_convertor.h"

namespace corvane {

namespace {

// Source bytes per Convert call: whole frames of every layout up to 8 channels of 16 bits.
constexpr std::size_t kChunkBytes = 4096 * 16;
// Silence appended behind the file so that the resampler hands out the file's last samples.
constexpr std::uint32_t kFlushMillis = 100;

}  // namespace

TdeWaveFormat CaptureFormat() {
  return TdeWaveFormat::Pcm(1, 22050, 16);
}

std::vector<std::uint8_t> ToCaptureFormat(const WavAudio& audio) {
  const TdeWaveFormat target = CaptureFormat();
  const TdeWaveFormat& source = audio.format;
  if (source.nChannels() == target.nChannels() &&
      source.nSamplesPerSec() == target.nSamplesPerSec() &&
      source.wBitsPerSample() == target.wBitsPerSample()) {
    return audio.data;
  }

  std::vector<std::uint8_t> input = audio.data;
  const std::uint8_t silence = source.wBitsPerSample() == 8 ? 0x80 : 0x00;
  std::size_t flush = std::size_t{source.nAvgBytesPerSec()} * kFlushMillis / 1000;
  flush -= flush % std::max<std::size_t>(source.nBlockAlign(), 1);
  input.insert(input.end(), flush, silence);

  TdeAudioConvertor convertor;
  convertor.SetFormatIn(source);
  convertor.SetFormatOut(target);
  std::vector<std::uint8_t> out;
  out.reserve(input.size() * target.nAvgBytesPerSec() /
                  std::max<std::uint32_t>(source.nAvgBytesPerSec(), 1) +
              1024);
  convertor.SetOnAudioConverted([&out](TdeAudioConvertor&, const std::uint8_t* data,
                                       std::size_t size,
                                       bool&) { out.insert(out.end(), data, data + size); });
  convertor.Open();
  const std::size_t chunk =
      kChunkBytes - kChunkBytes % std::max<std::size_t>(source.nBlockAlign(), 1);
  for (std::size_t at = 0; at < input.size(); at += chunk) {
    convertor.Convert(input.data() + at, std::min(chunk, input.size() - at));
  }
  convertor.Close();

  // As long as the file, in the target's rate: the flush silence only pushed it out.
  const std::uint64_t frames = audio.data.size() / std::max<std::uint16_t>(source.nBlockAlign(), 1);
  const std::size_t length =
      static_cast<std::size_t>(frames * target.nSamplesPerSec() / source.nSamplesPerSec()) *
      target.nBlockAlign();
  out.resize(std::min(out.size(), length));
  return out;
}

std::vector<std::uint8_t> ReadCaptureWav(const std::filesystem::path& path) {
  return ToCaptureFormat(ReadWavFile(path));
}

}  // namespace corvane
