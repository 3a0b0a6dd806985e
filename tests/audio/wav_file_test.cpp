/*
 * Tests reading and writing WAV files from RIFF bytes built by hand. Put16 and Put32 write
 * little-endian fields, Chunk writes an id and a declared size that may differ from the body, and
 * Riff wraps the chunks with the RIFF size and the WAVE tag. ParseWav must throw EWavFileError on
 * malformed input and keep what it can when the file has loose ends. SerializeWav accepts
 * consistent PCM only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/wav_file.h"

namespace corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, static_cast<std::uint16_t>(v));
  Put16(b, static_cast<std::uint16_t>(v >> 16));
}
// declared is written as given, so a test can claim more or fewer bytes than body holds.
void Chunk(Bytes& b, const char* id, const Bytes& body, std::uint32_t declared) {
  b.insert(b.end(), id, id + 4);
  Put32(b, declared);
  b.insert(b.end(), body.begin(), body.end());
}
Bytes FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t align,
                 std::uint16_t bits) {
  Bytes b;
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  // Average bytes per second is rate × align, for example 22050 × 2 = 44100.
  Put32(b, rate * align);
  Put16(b, align);
  Put16(b, bits);
  return b;
}
Bytes Riff(const Bytes& chunks) {
  Bytes b{'R', 'I', 'F', 'F'};
  // The RIFF size counts the four-byte WAVE tag plus every chunk.
  Put32(b, static_cast<std::uint32_t>(chunks.size() + 4));
  b.insert(b.end(), {'W', 'A', 'V', 'E'});
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

TEST(WavFile, RoundTripsPcmOfAnyLayout) {
  const TdeWaveFormat formats[] = {TdeWaveFormat::Pcm(1, 22050, 16),
                                   TdeWaveFormat::Pcm(2, 48000, 16),
                                   TdeWaveFormat::Pcm(3, 8000, 8)};
  for (const TdeWaveFormat& f : formats) {
    // Seven frames of each layout, filled with i × 7 cut to a byte; 3-channel 8-bit gives 21
    // bytes.
    WavAudio audio{f, Bytes(f.nBlockAlign() * 7u, 0)};
    for (std::size_t i = 0; i < audio.data.size(); ++i)
      audio.data[i] = static_cast<std::uint8_t>(i * 7);
    const WavAudio back = ParseWav(SerializeWav(audio));
    EXPECT_TRUE(back.format.IsEqual(f));
    EXPECT_EQ(back.data, audio.data);
  }
}

// The chunks come out of order: a LIST chunk of odd size 3 with its pad byte, then data before
// fmt. With 2-byte frames, 4 of the 5 data bytes are kept.
TEST(WavFile, SkipsOtherChunksAndToleratesLooseEnds) {
  Bytes chunks;
  Chunk(chunks, "LIST", {1, 2, 3}, 3);
  chunks.push_back(0);  // pad byte of the odd chunk
  Chunk(chunks, "data", {1, 2, 3, 4, 5}, 5);
  chunks.push_back(0);
  Chunk(chunks, "fmt ", FormatBody(1, 1, 22050, 2, 16), 16);
  WavAudio audio = ParseWav(Riff(chunks));
  EXPECT_EQ(audio.data, (Bytes{1, 2, 3, 4}));  // the partial frame is dropped

  // A data chunk that claims more than the file holds keeps what is there.
  Bytes cut;
  Chunk(cut, "fmt ", FormatBody(1, 1, 8000, 1, 8), 16);
  // The chunk declares 1000 bytes but holds 3. With 8-bit mono each byte is a whole frame, so all
  // 3 are kept.
  Chunk(cut, "data", {9, 9, 9}, 1000);
  audio = ParseWav(Riff(cut));
  EXPECT_EQ(audio.data, (Bytes{9, 9, 9}));
  EXPECT_EQ(audio.format.nSamplesPerSec(), 8000u);
}

TEST(WavFile, RefusesMalformedFiles) {
  const Bytes data(8, 0);
  auto with_format = [&](const Bytes& body, std::uint32_t declared) {
    Bytes chunks;
    Chunk(chunks, "fmt ", body, declared);
    Chunk(chunks, "data", data, 8);
    return Riff(chunks);
  };
  Bytes no_data;
  Chunk(no_data, "fmt ", FormatBody(1, 1, 22050, 2, 16), 16);
  Bytes no_format;
  Chunk(no_format, "data", data, 8);
  Bytes truncated_format;
  Chunk(truncated_format, "fmt ", FormatBody(1, 1, 22050, 2, 16), 40);
  // Each case breaks one rule: a wrong RIFF tag, no chunks, a non-PCM tag, 24 bits, zero channels
  // or rate, an align of 2 for 16-bit stereo where 4 fits, a 10-byte fmt body, a missing chunk, or
  // an fmt chunk declaring 40 bytes with only 16 present.
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"not riff", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"header only", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"gsm", with_format(FormatBody(0x31, 1, 22050, 65, 0), 16)},
      {"24-bit", with_format(FormatBody(1, 1, 22050, 3, 24), 16)},
      {"no channels", with_format(FormatBody(1, 0, 22050, 0, 16), 16)},
      {"no rate", with_format(FormatBody(1, 1, 0, 2, 16), 16)},
      {"bad align", with_format(FormatBody(1, 2, 22050, 2, 16), 16)},
      {"short format", with_format(Bytes(10, 1), 10)},
      {"no data", Riff(no_data)},
      {"no format", Riff(no_format)},
      {"truncated format", Riff(truncated_format)},
  };
  for (const auto& k : cases) {
    EXPECT_THROW(ParseWav(k.file), EWavFileError) << k.name;
  }
}

TEST(WavFile, WritesOnlyPcm) {
  // Writing refuses a non-PCM format and a block align of 3 that does not match 16-bit mono. A
  // missing file raises the same error type.
  EXPECT_THROW(SerializeWav(WavAudio{TdeWaveFormat::Gsm610(22050), Bytes(65, 0)}), EWavFileError);
  TdeWaveFormat odd = TdeWaveFormat::Pcm(1, 22050, 16);
  odd.SetnBlockAlign(3);
  EXPECT_THROW(SerializeWav(WavAudio{odd, Bytes(6, 0)}), EWavFileError);
  EXPECT_THROW(ReadWavFile("/nonexistent/corvane.wav"), EWavFileError);
}

}  // namespace
}  // namespace corvane
