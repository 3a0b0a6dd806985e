#include <gsm.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_convertor.h"
#include "audio/wav_file.h"
#include "support/envelope.h"
#include "support/speech.h"

namespace corvane {
namespace {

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

double EnvelopeCorrelation(const std::vector<std::uint8_t>& reference,
                           const std::vector<std::uint8_t>& decoded) {
  return test_support::Pearson(test_support::Envelope(reference), test_support::Envelope(decoded));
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
  const WavAudio speech = test_support::SpokenWords(
      "Corvane calling. The quick brown fox jumps over the lazy dog, seven times, then rests.");
  ASSERT_FALSE(speech.data.empty()) << "espeak-ng is needed";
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
