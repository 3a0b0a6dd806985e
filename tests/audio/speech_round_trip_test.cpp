#include <gsm.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_convertor.h"
#include "audio/wav_file.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// A temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "corvane-speech-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::uint8_t> ConvertAll(TdeAudioConvertor& c, const std::vector<std::uint8_t>& in,
                                     std::size_t chunk) {
  std::vector<std::uint8_t> out;
  c.SetOnAudioConverted([&](TdeAudioConvertor&, const std::uint8_t* data, std::size_t size, bool&) {
    out.insert(out.end(), data, data + size);
  });
  c.Open();
  for (std::size_t at = 0; at + chunk <= in.size(); at += chunk) c.Convert(in.data() + at, chunk);
  c.Close();
  return out;
}

std::vector<double> Samples(const std::vector<std::uint8_t>& pcm) {
  std::vector<double> s(pcm.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i] = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
  }
  return s;
}

// RMS of each 10 ms window (220 samples at 22050 Hz).
std::vector<double> Envelope(const std::vector<double>& s, std::size_t frames) {
  constexpr std::size_t kWindow = 220;
  std::vector<double> env(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    double sum = 0;
    for (std::size_t i = 0; i < kWindow; ++i) sum += s[f * kWindow + i] * s[f * kWindow + i];
    env[f] = std::sqrt(sum / kWindow);
  }
  return env;
}

double Pearson(const std::vector<double>& a, const std::vector<double>& b) {
  const double n = static_cast<double>(a.size());
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return sab / std::sqrt(saa * sbb);
}

double EnvelopeCorrelation(const std::vector<std::uint8_t>& reference,
                           const std::vector<std::uint8_t>& decoded) {
  const std::vector<double> a = Samples(reference), b = Samples(decoded);
  const std::size_t frames = std::min(a.size(), b.size()) / 220;
  return Pearson(Envelope(a, frames), Envelope(b, frames));
}

// The same blocks decoded with the second frame read from the byte where the encoder put it
// (32) instead of where it starts for the decoder (33): what a wrong packing sounds like.
std::vector<std::uint8_t> DecodeWithWrongPacking(const std::vector<std::uint8_t>& gsm_bytes) {
  gsm g = gsm_create();
  int one = 1;
  gsm_option(g, GSM_OPT_WAV49, &one);
  std::vector<std::uint8_t> pcm;
  gsm_byte block[65];
  gsm_signal samples[320];
  for (std::size_t at = 0; at + 65 <= gsm_bytes.size(); at += 65) {
    std::copy_n(gsm_bytes.data() + at, 65, block);
    gsm_decode(g, block, samples);
    gsm_decode(g, block + 32, samples + 160);
    for (gsm_signal s : samples) {
      pcm.push_back(static_cast<std::uint8_t>(s));
      pcm.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
  }
  gsm_destroy(g);
  return pcm;
}

TEST(SpeechRoundTrip, GsmKeepsTheEnvelopeOfRecordedSpeech) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path wav = dir.path() / "speech.wav";
  const std::string command = "espeak-ng -v en -w '" + wav.string() +
                              "' 'Corvane calling. The quick brown fox jumps over the lazy dog, "
                              "seven times, then rests.' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "espeak-ng is needed: " << command;

  const WavAudio speech = ReadWavFile(wav);
  const TdeWaveFormat mic = TdeWaveFormat::Pcm(1, 22050, 16);
  ASSERT_TRUE(speech.format.IsEqual(mic));
  ASSERT_GT(speech.data.size(), 22050u * 2);

  TdeAudioConvertor encoder, decoder;
  encoder.SetFormatIn(mic);
  encoder.SetFormatOut(TdeWaveFormat::Gsm610(22050));
  decoder.SetFormatIn(TdeWaveFormat::Gsm610(22050));
  decoder.SetFormatOut(mic);
  const std::vector<std::uint8_t> gsm_bytes = ConvertAll(encoder, speech.data, 1280);
  ASSERT_EQ(gsm_bytes.size(), speech.data.size() / 1280 * 130);
  const std::vector<std::uint8_t> decoded = ConvertAll(decoder, gsm_bytes, 130);
  ASSERT_EQ(decoded.size(), speech.data.size() / 1280 * 1280);

  const double r = EnvelopeCorrelation(speech.data, decoded);
  EXPECT_GT(r, 0.9);
  // The bound tells a broken packing apart.
  const double broken = EnvelopeCorrelation(speech.data, DecodeWithWrongPacking(gsm_bytes));
  EXPECT_LT(broken, 0.9);
  RecordProperty("envelope_r", std::to_string(r));
  RecordProperty("envelope_r_wrong_packing", std::to_string(broken));
  std::printf("envelope r = %.3f, with wrong packing %.3f\n", r, broken);
}

}  // namespace
}  // namespace corvane
