#include <gsm.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/audio_convertor.h"
#include "audio/wav_file.h"
#include "support/envelope.h"
#include "support/gsm_coder.h"
#include "support/speech.h"

namespace corvane {
namespace {

// `in` converted from `in_format` to `out_format` in buffers of `chunk` bytes (a tail
// shorter than a buffer is left out).
std::vector<std::uint8_t> ConvertAll(const TdeWaveFormat& in_format,
                                     const TdeWaveFormat& out_format,
                                     const std::vector<std::uint8_t>& in, std::size_t chunk) {
  TdeAudioConvertor c;
  c.SetFormatIn(in_format);
  c.SetFormatOut(out_format);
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

using test_support::GsmCoder;
using test_support::Wav49Coder;

void AppendSample(std::vector<std::uint8_t>& pcm, std::int16_t s) {
  pcm.push_back(static_cast<std::uint8_t>(s));
  pcm.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
}

struct Decoded {
  std::vector<std::uint8_t> pcm;
  int failed_frames = 0;
};

// libgsm's decoding of 65-byte blocks, each block's second frame read from byte
// `second_frame`.
Decoded DecodeBlocks(const std::vector<std::uint8_t>& gsm_bytes, std::size_t second_frame) {
  const GsmCoder g = Wav49Coder();
  Decoded decoded;
  gsm_byte block[65];
  gsm_signal samples[320];
  for (std::size_t at = 0; at + 65 <= gsm_bytes.size(); at += 65) {
    std::copy_n(gsm_bytes.data() + at, 65, block);
    decoded.failed_frames += gsm_decode(g.get(), block, samples) != 0;
    decoded.failed_frames += gsm_decode(g.get(), block + second_frame, samples + 160) != 0;
    for (gsm_signal s : samples) AppendSample(decoded.pcm, s);
  }
  return decoded;
}

// The same blocks decoded with the second frame read from the byte where the encoder put it
// (32) instead of where it starts for the decoder (33): what a wrong packing sounds like.
std::vector<std::uint8_t> DecodeWithWrongPacking(const std::vector<std::uint8_t>& gsm_bytes) {
  return DecodeBlocks(gsm_bytes, 32).pcm;
}

// A fixed input that reaches every part of the coder: two tones under a swelling envelope,
// a stretch of digital silence, a burst of noise and a few blocks at full scale.
std::vector<std::uint8_t> FixedPcm() {
  constexpr std::size_t kSamples = 40 * 320;  // 40 blocks
  std::vector<std::uint8_t> pcm;
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < kSamples; ++i) {
    const double t = static_cast<double>(i) / 22050.0;
    double v = 0;
    if (i < 6400) {
      v = (0.2 + 0.6 * static_cast<double>(i) / 6400.0) *
          (16000.0 * std::sin(2 * M_PI * 440 * t) + 6000.0 * std::sin(2 * M_PI * 2300 * t));
    } else if (i >= 7680 && i < 10240) {
      noise = noise * 1664525u + 1013904223u;
      v = static_cast<double>(static_cast<std::int32_t>(noise >> 16) - 32768) / 2;
    } else if (i >= 10240) {
      v = (i / 40) % 2 == 0 ? 32767.0 : -32768.0;
    }
    AppendSample(pcm, static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0)));
  }
  return pcm;
}

// libgsm's own 65-byte encoding of `pcm`, one coder state throughout: each block's first
// frame at byte 0, its second at byte 32.
std::vector<std::uint8_t> LibgsmEncode(const std::vector<std::uint8_t>& pcm) {
  const GsmCoder g = Wav49Coder();
  std::vector<std::uint8_t> out;
  gsm_signal samples[320];
  gsm_byte block[65];
  for (std::size_t at = 0; at + 640 <= pcm.size(); at += 640) {
    for (std::size_t i = 0; i < 320; ++i) {
      samples[i] = static_cast<gsm_signal>(pcm[at + 2 * i] | (pcm[at + 2 * i + 1] << 8));
    }
    gsm_encode(g.get(), samples, block);
    gsm_encode(g.get(), samples + 160, block + 32);
    out.insert(out.end(), block, block + 65);
  }
  return out;
}

// libgsm's own decoding of 65-byte blocks: frames read at bytes 0 and 33.
std::vector<std::uint8_t> LibgsmDecode(const std::vector<std::uint8_t>& gsm_bytes) {
  Decoded decoded = DecodeBlocks(gsm_bytes, 33);
  EXPECT_EQ(decoded.failed_frames, 0);
  return std::move(decoded.pcm);
}

TEST(GsmKnownAnswer, ConverterBlocksAreLibgsmsOwnWhateverTheBuffering) {
  const TdeWaveFormat mic = TdeWaveFormat::Pcm(1, 22050, 16);
  const TdeWaveFormat wire = TdeWaveFormat::Gsm610(22050);
  const std::vector<std::uint8_t> pcm = FixedPcm();
  const std::vector<std::uint8_t> want = LibgsmEncode(pcm);
  ASSERT_EQ(want.size(), 40u * 65);
  const std::vector<std::uint8_t> want_pcm = LibgsmDecode(want);
  ASSERT_EQ(want_pcm.size(), pcm.size());

  // Buffers of the microphone's size, of one block, and of sizes that split blocks; the
  // padded tail is never a whole block.
  const struct {
    const char* what;
    TdeWaveFormat from, to;
    const std::vector<std::uint8_t>& in;
    const std::vector<std::uint8_t>& want;
    std::size_t chunks[3];
  } cases[] = {
      {"encoder", mic, wire, pcm, want, {1280, 640, 1000}},
      {"decoder", wire, mic, want, want_pcm, {130, 65, 100}},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : c.chunks) {
      SCOPED_TRACE(std::string(c.what) + ", buffers of " + std::to_string(chunk));
      std::vector<std::uint8_t> padded = c.in;
      padded.resize((c.in.size() + chunk - 1) / chunk * chunk);
      std::vector<std::uint8_t> got = ConvertAll(c.from, c.to, padded, chunk);
      got.resize(std::min(got.size(), c.want.size()));
      EXPECT_EQ(got, c.want);
    }
  }
}

TEST(SpeechRoundTrip, GsmKeepsTheEnvelopeOfRecordedSpeech) {
  const WavAudio speech = test_support::SpokenWords(
      "Corvane calling. The quick brown fox jumps over the lazy dog, seven times, then rests.");
  ASSERT_FALSE(speech.data.empty()) << "espeak-ng is needed";
  const TdeWaveFormat mic = TdeWaveFormat::Pcm(1, 22050, 16);
  ASSERT_TRUE(speech.format.IsEqual(mic));
  ASSERT_GT(speech.data.size(), 22050u * 2);

  const TdeWaveFormat wire = TdeWaveFormat::Gsm610(22050);
  const std::vector<std::uint8_t> gsm_bytes = ConvertAll(mic, wire, speech.data, 1280);
  ASSERT_EQ(gsm_bytes.size(), speech.data.size() / 1280 * 130);
  const std::vector<std::uint8_t> decoded = ConvertAll(wire, mic, gsm_bytes, 130);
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
