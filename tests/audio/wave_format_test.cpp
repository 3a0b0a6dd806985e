/*
 * Tests TdeWaveFormat, a fixed 128-byte block that holds an 18-byte header followed by codec
 * bytes. The tests pin the stored bytes of the default, microphone and GSM formats. They check
 * that IsEqual, ==, Assign, SaveFormatBuffer and LoadFormatBuffer cover the whole block, not just
 * the bytes cbSize names. SetcbSize and LoadFormatBuffer refuse a codec size over 110 with
 * EACMError and leave the object as it was.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "audio/audio_errors.h"
#include "audio/wave_format.h"

namespace corvane {
namespace {

std::vector<std::uint8_t> Head(const TdeWaveFormat& f, std::size_t n) {
  return {f.Data(), f.Data() + n};
}

// True when every byte from from to the end of the block is zero.
bool RestIsZero(const TdeWaveFormat& f, std::size_t from) {
  for (std::size_t i = from; i < TdeWaveFormat::kBlockSize; ++i) {
    if (f.Data()[i] != 0) return false;
  }
  return true;
}

TEST(WaveFormat, NewDescriptorHoldsTheDefaultFormat) {
  const TdeWaveFormat f;
  // The first 18 bytes of a new descriptor are pinned, and every byte after them is zero.
  EXPECT_EQ(Head(f, 18),
            (std::vector<std::uint8_t>{0x01, 0x00, 0x02, 0x00, 0x11, 0x2B, 0x00, 0x00, 0x22, 0x56,
                                       0x00, 0x00, 0x02, 0x00, 0x08, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(RestIsZero(f, 18));
  EXPECT_TRUE(f.IsEqual(TdeWaveFormat()));
}

// The microphone format differs from the default in four fields but shares the block align.
TEST(WaveFormat, MicrophoneFormatDiffersFromDefaultInFourFields) {
  const TdeWaveFormat def;
  const TdeWaveFormat mic = TdeWaveFormat::Pcm(1, 22050, 16);
  EXPECT_FALSE(def.IsEqual(mic));
  EXPECT_NE(def.nChannels(), mic.nChannels());
  EXPECT_NE(def.nSamplesPerSec(), mic.nSamplesPerSec());
  EXPECT_NE(def.nAvgBytesPerSec(), mic.nAvgBytesPerSec());
  EXPECT_NE(def.wBitsPerSample(), mic.wBitsPerSample());
  // Block align and format tag match, while the other four fields differ.
  EXPECT_EQ(def.nBlockAlign(), mic.nBlockAlign());
  EXPECT_EQ(def.wFormatTag(), mic.wFormatTag());
}

TEST(WaveFormat, SystemFormatsHaveTheirStoredBytes) {
  const TdeWaveFormat mic = TdeWaveFormat::Pcm(1, 22050, 16);
  EXPECT_EQ(Head(mic, 18),
            (std::vector<std::uint8_t>{0x01, 0x00, 0x01, 0x00, 0x22, 0x56, 0x00, 0x00, 0x44, 0xAC,
                                       0x00, 0x00, 0x02, 0x00, 0x10, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(RestIsZero(mic, 18));

  const TdeWaveFormat wire = TdeWaveFormat::Gsm610(22050);
  // The GSM descriptor holds two codec bytes after the 18-byte header, and the bytes past them
  // stay zero.
  EXPECT_EQ(Head(wire, 20), (std::vector<std::uint8_t>{0x31, 0x00, 0x01, 0x00, 0x22, 0x56, 0x00,
                                                       0x00, 0x7E, 0x11, 0x00, 0x00, 0x41, 0x00,
                                                       0x00, 0x00, 0x02, 0x00, 0x40, 0x01}));
  EXPECT_TRUE(RestIsZero(wire, 20));

  const TdeWaveFormat tap = TdeWaveFormat::Pcm(2, 48000, 16);
  // 2 channels × 2 bytes gives 4-byte blocks, and × 48000 gives 192000 bytes per second.
  EXPECT_EQ(tap.nAvgBytesPerSec(), 192000u);
  EXPECT_EQ(tap.nBlockAlign(), 4);
}

TEST(WaveFormat, SetDefaultsLeavesCodecBytes) {
  TdeWaveFormat f = TdeWaveFormat::Gsm610(22050);
  // SetDefaults resets the header and cbSize but leaves the codec bytes, so the result still
  // differs from a fresh default.
  f.SetDefaults();
  EXPECT_EQ(f.cbSize(), 0);
  EXPECT_EQ(f.wFormatTag(), TdeWaveFormat::WAVE_FORMAT_PCM);
  EXPECT_EQ(f.CodecBytes()[0], 0x40);
  EXPECT_EQ(f.CodecBytes()[1], 0x01);
  EXPECT_FALSE(f.IsEqual(TdeWaveFormat()));
}

TEST(WaveFormat, CbSizeIsLimitedTo110) {
  TdeWaveFormat f;
  // 110 codec bytes after the 18-byte header fill the 128-byte block exactly; 111 would run past
  // it.
  f.SetcbSize(110);
  EXPECT_EQ(f.cbSize(), 110);
  try {
    f.SetcbSize(111);
    FAIL() << "111 accepted";
  } catch (const EACMError& e) {
    EXPECT_STREQ(e.what(), "The wave format buffer is too small.");
  }
  // A refused size leaves the previous value in place.
  EXPECT_EQ(f.cbSize(), 110);
  EXPECT_THROW(f.SetcbSize(0xFFFF), EACMError);
  EXPECT_EQ(f.cbSize(), 110);
}

TEST(WaveFormat, BytesPastTheCodecBytesTakePartInComparisonAndCopy) {
  TdeWaveFormat a = TdeWaveFormat::Gsm610(22050);
  TdeWaveFormat b = TdeWaveFormat::Gsm610(22050);
  ASSERT_TRUE(a.IsEqual(b));
  b.Data()[20] = 7;  // just after the two meaningful codec bytes
  EXPECT_FALSE(a.IsEqual(b));
  b.Data()[20] = 0;
  // Even the block's last byte takes part in ==.
  b.Data()[127] = 1;
  EXPECT_FALSE(a == b);

  a.Assign(b);
  EXPECT_TRUE(a.IsEqual(b));
  EXPECT_EQ(a.Data()[127], 1);
}

TEST(WaveFormat, FormatBufferRoundTripsAllBytes) {
  TdeWaveFormat source = TdeWaveFormat::Gsm610(22050);
  // Every byte past the GSM codec bytes gets a value, so a load that skipped any byte would
  // compare unequal.
  for (std::size_t i = 20; i < TdeWaveFormat::kBlockSize; ++i) {
    source.Data()[i] = static_cast<std::uint8_t>(i);
  }
  const TdeWaveFormat::Block stored = source.SaveFormatBuffer();
  ASSERT_EQ(stored.size(), 128u);

  TdeWaveFormat loaded;
  loaded.LoadFormatBuffer(stored);
  EXPECT_TRUE(loaded.IsEqual(source));
}

TEST(WaveFormat, ShortFormatBufferFillsOnlyItsLength) {
  TdeWaveFormat f;
  f.Data()[100] = 0x55;
  const TdeWaveFormat mic = TdeWaveFormat::Pcm(1, 22050, 16);
  // Only the first 14 bytes are replaced, so the default's bits per sample and byte 100 survive.
  f.LoadFormatBuffer(std::span(mic.Data(), 14));
  EXPECT_EQ(f.nChannels(), 1);
  EXPECT_EQ(f.nBlockAlign(), 2);
  EXPECT_EQ(f.wBitsPerSample(), 8);  // byte 14 onwards kept from the default
  EXPECT_EQ(f.Data()[100], 0x55);

  std::vector<std::uint8_t> longer(200, 0);
  f.LoadFormatBuffer(longer);  // only 128 bytes are read
  // The 200 zero bytes overwrite all 128 bytes, clearing byte 100 as well.
  EXPECT_TRUE(RestIsZero(f, 0));
}

// A stored block that claims more codec bytes than fit is refused and changes nothing.
TEST(WaveFormat, FormatBufferWithOversizedCbSizeIsRefused) {
  TdeWaveFormat f = TdeWaveFormat::Pcm(1, 22050, 16);
  const TdeWaveFormat before = f;
  TdeWaveFormat::Block bad = f.SaveFormatBuffer();
  // Writing 111 at byte 16 asks for one codec byte more than fits. The load throws without
  // changing f.
  bad[16] = 111;
  EXPECT_THROW(f.LoadFormatBuffer(bad), EACMError);
  EXPECT_TRUE(f.IsEqual(before));
}

}  // namespace
}  // namespace corvane
