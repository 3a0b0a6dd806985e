/*
 * CodecService is an ACM-style service that opens PCM and GSM 6.10 streams over 128-byte format
 * blocks written through FormatFields. Format fills one block, and Pcm and Gsm fill it for their
 * tags. The tests cover which format pairs a query accepts and what FormatSuggest writes into a
 * caller's destination. They also cover the order a stream demands of its headers: prepare,
 * convert, unprepare, close. Finally, they check the bytes conversions produce: GSM in whole
 * blocks, PCM depth and channel changes, and resampling that carries state between calls.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/codec/codec_service.h"
#include "platform/codec/format_fields.h"

namespace corvane {
namespace {

using Block = std::array<std::uint8_t, 128>;
using Bytes = std::vector<std::uint8_t>;

Block Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t align,
             std::uint16_t bits, std::uint16_t cb_size = 0, std::uint16_t codec_word = 0) {
  // The average byte rate is rate × align; 22050 Hz mono 16-bit gives align 2 and 44100 bytes per
  // second.
  FormatFields f{tag, channels, rate, rate * align, align, bits, cb_size, codec_word};
  Block b{};
  f.Write(b);
  return b;
}
Block Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  // Align is channels × bits / 8, so stereo 16-bit is 4.
  return Format(kTagPcm, channels, rate, static_cast<std::uint16_t>(channels * bits / 8), bits);
}
Block Gsm(std::uint32_t rate) {
  // A GSM block is 65 bytes, with cbSize 2 for one extra word. That word is 320 here; the case
  // below with 160 must be refused.
  Block b = Format(kTagGsm610, 1, rate, 65, 0, 2, 320);
  // Bytes 8 to 11 hold the average byte rate in the WAVEFORMATEX layout. Zeroing them shows that
  // the opens below accept GSM without it.
  b[8] = b[9] = b[10] = b[11] = 0;  // the data rate is not checked
  return b;
}

// One service serves every test, so every call made on it here is const.
const CodecService kService;

TEST(CodecService, QueryAnswersWhichPairsHaveAStream) {
  // Only used below, cut to 19 bytes.
  Block short_codec = Gsm(22050);
  const struct {
    const char* name;
    Block src, dst;
    MMRESULT result;
  } cases[] = {
      {"encode", Pcm(1, 22050, 16), Gsm(22050), MMSYSERR_NOERROR},
      {"decode", Gsm(22050), Pcm(1, 22050, 16), MMSYSERR_NOERROR},
      {"gsm at 8000", Pcm(1, 8000, 16), Gsm(8000), MMSYSERR_NOERROR},
      {"encode other rate", Pcm(1, 8000, 16), Gsm(22050), ACMERR_NOTPOSSIBLE},
      {"encode 8-bit", Pcm(1, 22050, 8), Gsm(22050), ACMERR_NOTPOSSIBLE},
      {"encode stereo", Pcm(2, 22050, 16), Gsm(22050), ACMERR_NOTPOSSIBLE},
      {"gsm to gsm", Gsm(22050), Gsm(8000), ACMERR_NOTPOSSIBLE},
      {"pcm rate, bits, channels", Pcm(1, 22050, 16), Pcm(2, 48000, 8), MMSYSERR_NOERROR},
      {"pcm stereo to mono", Pcm(2, 44100, 16), Pcm(1, 22050, 16), MMSYSERR_NOERROR},
      {"pcm 2 to 3 channels", Pcm(2, 22050, 16), Pcm(3, 22050, 16), ACMERR_NOTPOSSIBLE},
      {"pcm 24-bit", Format(kTagPcm, 1, 22050, 3, 24), Pcm(1, 22050, 16), ACMERR_NOTPOSSIBLE},
      {"pcm wrong align", Format(kTagPcm, 1, 22050, 4, 16), Pcm(1, 22050, 16), ACMERR_NOTPOSSIBLE},
      {"gsm wrong samples per block", Format(kTagGsm610, 1, 22050, 65, 0, 2, 160),
       Pcm(1, 22050, 16), ACMERR_NOTPOSSIBLE},
      {"rate too low", Pcm(1, 500, 16), Pcm(1, 22050, 16), ACMERR_NOTPOSSIBLE},
  };
  for (const auto& k : cases) {
    // Adding NONREALTIME must never change a query's answer. GSM pairs need 16-bit mono at the
    // same rate on both sides. PCM pairs may change rate, bits and mono/stereo, but not 2 to 3
    // channels, 24 bits, a wrong align or a 500 Hz rate.
    EXPECT_EQ(kService.StreamOpen(nullptr, k.src, k.dst, ACM_STREAMOPENF_QUERY), k.result)
        << k.name;
    EXPECT_EQ(kService.StreamOpen(nullptr, k.src, k.dst,
                                  ACM_STREAMOPENF_QUERY | ACM_STREAMOPENF_NONREALTIME),
              k.result)
        << k.name;
  }
  // A block shorter than its header plus cbSize is malformed.
  EXPECT_EQ(kService.StreamOpen(nullptr, std::span(short_codec).first(19), Pcm(1, 22050, 16),
                                ACM_STREAMOPENF_QUERY),
            MMSYSERR_INVALPARAM);
  // 0x100 is an unknown flag.
  EXPECT_EQ(kService.StreamOpen(nullptr, Pcm(1, 22050, 16), Gsm(22050), 0x100), MMSYSERR_INVALFLAG);
  // Without the query flag, StreamOpen needs a place to return the stream; with none, the call is
  // refused.
  EXPECT_EQ(kService.StreamOpen(nullptr, Pcm(1, 22050, 16), Gsm(22050), 0), MMSYSERR_INVALPARAM);
}

TEST(CodecService, SuggestKeepsTheRequestedFieldsAndClearsTheRest) {
  const struct {
    const char* name;
    Block src;
    Block dst;  // header pre-filled by the caller
    std::uint32_t flags;
    Block expected;
  } cases[] = {
      {"gsm decodes to 16-bit mono", Gsm(22050), Pcm(2, 8000, 8), ACM_FORMATSUGGESTF_WFORMATTAG,
       Pcm(1, 22050, 16)},
      {"pcm suggests itself", Pcm(2, 44100, 8), Pcm(1, 8000, 16), ACM_FORMATSUGGESTF_WFORMATTAG,
       Pcm(2, 44100, 8)},
      {"unknown codec gets 16-bit pcm", Format(0x55, 2, 32000, 1, 0), Pcm(1, 8000, 8),
       ACM_FORMATSUGGESTF_WFORMATTAG, Pcm(2, 32000, 16)},
      {"rate and bits kept", Gsm(22050), Pcm(1, 8000, 8),
       ACM_FORMATSUGGESTF_NSAMPLESPERSEC | ACM_FORMATSUGGESTF_WBITSPERSAMPLE, Pcm(1, 8000, 8)},
      {"gsm for pcm", Pcm(1, 22050, 16), Gsm(8000), ACM_FORMATSUGGESTF_WFORMATTAG,
       [] {
         // Suggesting GSM for PCM keeps the source rate of 22050, not the 8000 in the destination.
         // Its byte rate is 22050 / 320 × 65 = 4478.9, written as 4478.
         Block b = Gsm(22050);
         FormatFields f = *FormatFields::Parse(b);
         f.avg_bytes_per_sec = 4478;
         f.Write(b);
         return b;
       }()},
  };
  for (const auto& k : cases) {
    Block dst = k.dst;
    // Byte 40 lies past every header here, and a suggestion must zero it.
    dst[40] = 0xEE;  // stale codec bytes are cleared
    EXPECT_EQ(kService.FormatSuggest(k.src, dst, k.flags), MMSYSERR_NOERROR) << k.name;
    EXPECT_EQ(dst, k.expected) << k.name;
  }
  Block dst = Gsm(22050);
  // An unknown tag with no channels and no rate gets no suggestion.
  EXPECT_EQ(kService.FormatSuggest(Format(0x55, 0, 0, 0, 0), dst, ACM_FORMATSUGGESTF_WFORMATTAG),
            ACMERR_NOTPOSSIBLE);
  // 0x1 is refused as a suggest flag.
  EXPECT_EQ(kService.FormatSuggest(Gsm(22050), dst, 0x1), MMSYSERR_INVALFLAG);
  // A 10-byte destination cannot hold a format header.
  EXPECT_EQ(kService.FormatSuggest(Gsm(22050), std::span(dst).first(10), 0), MMSYSERR_INVALPARAM);
  Block gsm_tag = Gsm(22050);
  // A GSM suggestion needs 20 bytes (header plus cbSize 2), so a 19-byte destination gets
  // NOTPOSSIBLE.
  EXPECT_EQ(kService.FormatSuggest(Gsm(22050), std::span(gsm_tag).first(19),
                                   ACM_FORMATSUGGESTF_WFORMATTAG),
            ACMERR_NOTPOSSIBLE);
}

std::unique_ptr<CodecStream> Open(const Block& src, const Block& dst) {
  std::unique_ptr<CodecStream> stream;
  // A failed open is reported by EXPECT, and the test goes on with a null stream.
  EXPECT_EQ(kService.StreamOpen(&stream, src, dst, 0), MMSYSERR_NOERROR);
  return stream;
}

TEST(CodecService, HeadersMustBePreparedAndKeepTheirBuffers) {
  auto stream = Open(Pcm(1, 22050, 16), Gsm(22050));
  auto other = Open(Pcm(1, 22050, 16), Gsm(22050));
  Bytes in(1280), out(130), elsewhere(1280);
  AcmStreamHeader h;
  h.pbSrc = in.data();
  h.cbSrcLength = 1280;
  h.pbDst = out.data();
  h.cbDstLength = 130;
  // Convert before PrepareHeader is refused.
  EXPECT_EQ(stream->Convert(h, ACM_STREAMCONVERTF_BLOCKALIGN), ACMERR_UNPREPARED);
  // PrepareHeader accepts only flag 0.
  EXPECT_EQ(stream->PrepareHeader(h, 1), MMSYSERR_INVALFLAG);
  AcmStreamHeader wrong_size = h;
  wrong_size.cbStruct = 40;
  // cbStruct must match the header's size; 40 is refused.
  EXPECT_EQ(stream->PrepareHeader(wrong_size, 0), MMSYSERR_INVALPARAM);
  ASSERT_EQ(stream->PrepareHeader(h, 0), MMSYSERR_NOERROR);
  EXPECT_TRUE(h.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED);
  // A header prepared on one stream is foreign to any other: Convert answers INVALHANDLE, and
  // PrepareHeader answers BUSY.
  EXPECT_EQ(other->Convert(h, 0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(other->PrepareHeader(h, 0), ACMERR_BUSY);

  // After prepare, the source length and buffer must stay as prepared. A longer length or another
  // pointer is refused.
  h.cbSrcLength = 1281;
  EXPECT_EQ(stream->Convert(h, 0), MMSYSERR_INVALPARAM);
  h.cbSrcLength = 1280;
  h.pbSrc = elsewhere.data();
  EXPECT_EQ(stream->Convert(h, 0), MMSYSERR_INVALPARAM);
  h.pbSrc = in.data();
  EXPECT_EQ(stream->Convert(h, 0x8000), MMSYSERR_INVALFLAG);
  // 1280 bytes are 640 samples, which is two GSM blocks of 320 samples, so 130 bytes are written.
  ASSERT_EQ(stream->Convert(h, ACM_STREAMCONVERTF_BLOCKALIGN), MMSYSERR_NOERROR);
  EXPECT_EQ(h.cbSrcLengthUsed, 1280u);
  EXPECT_EQ(h.cbDstLengthUsed, 130u);
  EXPECT_TRUE(h.fdwStatus & ACMSTREAMHEADER_STATUSF_DONE);

  EXPECT_EQ(stream->UnprepareHeader(h, 0), MMSYSERR_NOERROR);
  // Unpreparing twice is refused the second time.
  EXPECT_EQ(stream->UnprepareHeader(h, 0), ACMERR_UNPREPARED);
  EXPECT_EQ(stream->Reset(0), MMSYSERR_NOERROR);
  EXPECT_EQ(kService.StreamClose(stream, 0), MMSYSERR_NOERROR);
  // Closing the same handle again is refused.
  EXPECT_EQ(kService.StreamClose(stream, 0), MMSYSERR_INVALHANDLE);
}

// Converts `in` through a fresh stream in one call; returns the output and the bytes used.
Bytes ConvertOnce(const Block& src, const Block& dst, Bytes in, std::uint32_t* used = nullptr) {
  auto stream = Open(src, dst);
  std::uint32_t out_size = 0;
  EXPECT_EQ(stream->Size(static_cast<std::uint32_t>(in.size()), out_size, ACM_STREAMSIZEF_SOURCE),
            MMSYSERR_NOERROR);
  // The buffer holds at least one byte, even when Size answers 0.
  Bytes out(std::max<std::uint32_t>(out_size, 1));
  AcmStreamHeader h;
  h.pbSrc = in.data();
  h.cbSrcLength = static_cast<std::uint32_t>(in.size());
  h.pbDst = out.data();
  h.cbDstLength = static_cast<std::uint32_t>(out.size());
  EXPECT_EQ(stream->PrepareHeader(h, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(stream->Convert(h, ACM_STREAMCONVERTF_BLOCKALIGN), MMSYSERR_NOERROR);
  if (used) *used = h.cbSrcLengthUsed;
  // The output is trimmed to the bytes actually written.
  out.resize(h.cbDstLengthUsed);
  return out;
}

TEST(CodecService, GsmConsumesWholeBlocksOnly) {
  std::uint32_t used = 0;
  std::uint32_t size = 0;
  auto encoder = Open(Pcm(1, 22050, 16), Gsm(22050));
  EXPECT_EQ(encoder->Size(639, size, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
  // 639 bytes fall short of one 640-byte block, so the size is 0.
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(encoder->Size(130, size, ACM_STREAMSIZEF_DESTINATION), MMSYSERR_NOERROR);
  // 130 GSM bytes are two blocks, which is 1280 PCM bytes.
  EXPECT_EQ(size, 1280u);
  // 7 is not a size flag.
  EXPECT_EQ(encoder->Size(1, size, 7), MMSYSERR_INVALFLAG);

  // 1000 bytes hold one whole 640-byte block, giving 65 output bytes; the remaining 360 bytes are
  // left unused.
  EXPECT_EQ(ConvertOnce(Pcm(1, 22050, 16), Gsm(22050), Bytes(1000), &used).size(), 65u);
  EXPECT_EQ(used, 640u);
  // 100 GSM bytes hold one 65-byte block, which decodes to 640 bytes.
  EXPECT_EQ(ConvertOnce(Gsm(22050), Pcm(1, 22050, 16), Bytes(100), &used).size(), 640u);
  EXPECT_EQ(used, 65u);
}

TEST(CodecService, PcmConvertsBitsAndChannels) {
  const struct {
    const char* name;
    Block src, dst;
    Bytes in, out;
  } cases[] = {
      {"8 to 16 bits",
       Pcm(1, 8000, 8),
       Pcm(1, 8000, 16),
       {0x00, 0x80, 0xFF},
       {0x00, 0x80, 0x00, 0x00, 0x00, 0x7F}},
      {"16 to 8 bits",
       Pcm(1, 8000, 16),
       Pcm(1, 8000, 8),
       {0x00, 0x80, 0x00, 0x00, 0xFF, 0x7F},
       {0x00, 0x80, 0xFF}},
      {"stereo to mono is the mean",
       Pcm(2, 8000, 16),
       Pcm(1, 8000, 16),
       {0x10, 0x00, 0x30, 0x00, 0xF0, 0xFF, 0xF0, 0xFF},
       {0x20, 0x00, 0xF0, 0xFF}},
      {"mono to stereo copies",
       Pcm(1, 8000, 8),
       Pcm(2, 8000, 8),
       {0x11, 0x22},
       {0x11, 0x11, 0x22, 0x22}},
      {"partial frame stays", Pcm(2, 8000, 16), Pcm(2, 8000, 16), {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}},
  };
  // 8-bit 0x00, 0x80 and 0xFF become -32768, 0 and 0x7F00, and the reverse maps the high byte
  // back. Stereo mono takes the mean: 16 and 48 give 32. A trailing half frame (2 of 6 bytes) is
  // not converted.
  for (const auto& k : cases) EXPECT_EQ(ConvertOnce(k.src, k.dst, k.in), k.out) << k.name;
}

// A 1 kHz tone resampled from 22050 to 48000 Hz in 1280-byte steps: every input byte is
// taken, the output keeps pace with the input and still carries the tone.
TEST(CodecService, ResamplingStreamsWithState) {
  auto stream = Open(Pcm(1, 22050, 16), Pcm(1, 48000, 16));
  Bytes in(1280);
  std::uint32_t out_size = 0;
  ASSERT_EQ(stream->Size(1280, out_size, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
  // 640 × 48000 / 22050 in integers is 1393 samples, so at least 2786 bytes.
  EXPECT_GE(out_size, 640u * 48000 / 22050 * 2);
  Bytes out(out_size);
  AcmStreamHeader h;
  h.pbSrc = in.data();
  h.cbSrcLength = 1280;
  h.pbDst = out.data();
  h.cbDstLength = out_size;
  // One prepared header serves all 100 blocks. The input is refilled in place because the prepared
  // buffer must not change.
  ASSERT_EQ(stream->PrepareHeader(h, 0), MMSYSERR_NOERROR);

  std::vector<double> output;
  std::size_t n = 0;
  constexpr int kBlocks = 100;
  for (int b = 0; b < kBlocks; ++b) {
    for (std::size_t i = 0; i < 640; ++i, ++n) {
      // n runs across blocks, so the tone is continuous and any seam would come from the
      // resampler's state.
      const auto v = static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * 1000 * n / 22050.0));
      in[2 * i] = static_cast<std::uint8_t>(v);
      in[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
    }
    ASSERT_EQ(stream->Convert(h, ACM_STREAMCONVERTF_BLOCKALIGN), MMSYSERR_NOERROR);
    ASSERT_EQ(h.cbSrcLengthUsed, 1280u);
    for (std::uint32_t i = 0; i + 1 < h.cbDstLengthUsed; i += 2) {
      output.push_back(static_cast<std::int16_t>(out[i] | (out[i + 1] << 8)));
    }
  }
  // 100 × 640 × 48000 / 22050 is about 139320 samples. Missing 4000 samples would mean over 83 ms
  // of delay.
  const double expected = kBlocks * 640.0 * 48000 / 22050;
  EXPECT_GT(output.size(), expected - 4000);  // the resampler's delay is well below 0.1 s
  EXPECT_LE(output.size(), expected);

  // Count rising zero crossings over the second half: 1000 per second of 48000 samples.
  std::size_t crossings = 0;
  const std::size_t from = output.size() / 2;
  for (std::size_t i = from + 1; i < output.size(); ++i) {
    // A rising crossing happens once per cycle, so the count per second is the tone's frequency.
    if (output[i - 1] < 0 && output[i] >= 0) ++crossings;
  }
  const double seconds = static_cast<double>(output.size() - from) / 48000;
  // 1000 crossings per second means the tone was neither shifted in pitch nor lost.
  EXPECT_NEAR(crossings / seconds, 1000, 10);
}

}  // namespace
}  // namespace corvane
