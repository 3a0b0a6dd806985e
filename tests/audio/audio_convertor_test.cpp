/*
 * Tests how TdeAudioConvertor turns the blocks passed to Convert into output. Input is cut into
 * whole source blocks, and any remainder is held in the stage for the next call. Each result goes
 * first to the observers of the converter's subject and then to the OnAudioConverted handler.
 * Producer is a source whose format may change between blocks, Sink records every delivery in
 * order, Tone builds 16-bit PCM, and Message turns an EACMError into its text. The converter needs
 * both formats and Open, or an audio source, before Convert will work.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_convertor.h"
#include "audio/audio_errors.h"
#include "audio/wave_format.h"

namespace corvane {
namespace {

// The two formats the tests convert between: 22050 Hz mono 16-bit PCM, and GSM 6.10 at the same
// rate. As the cases below show, 640 PCM bytes become one 65-byte GSM block.
const TdeWaveFormat kMic = TdeWaveFormat::Pcm(1, 22050, 16);
const TdeWaveFormat kWire = TdeWaveFormat::Gsm610(22050);

// A component whose subject delivers blocks in a format the test controls.
class Producer : public TdeAudioComponent {
 public:
  // The subject is built from `format`, which is declared first so that it is set up before the
  // subject. Tests reassign `format` between sends, and the converter follows the new value.
  explicit Producer(const TdeWaveFormat& f) : format(f) {}
  IdeAudioSubject* AsAudioSubject() override { return &subject; }
  void Send(const std::vector<std::uint8_t>& block) { subject.Notify(block.data(), block.size()); }
  TdeWaveFormat format;
  TdeAudioSubject subject{*this, format};
};

// Records every block a converter delivers to an observer and to OnAudioConverted.
struct Sink : TdeAudioComponent {
  std::vector<std::string> log;
  std::vector<std::size_t> sizes;
  std::function<void()> on_data;
  TdeAudioObserver observer{*this,
                            [this](IdeAudioSubject&, const std::uint8_t* data, std::size_t size) {
                              log.push_back("observer " + std::to_string(size));
                              sizes.push_back(size);
                              // Reads every byte of the delivered block through a volatile, so the
                              // reads are kept even though their result is unused, and a block
                              // whose memory was released during delivery is really accessed.
                              volatile std::uint8_t touch = 0;
                              for (std::size_t i = 0; i < size; ++i) touch = touch ^ data[i];
                              // The hook runs only after the delivery is logged, so a hook that
                              // throws or closes the converter still leaves its entry.
                              if (on_data) on_data();
                            }};
  void Watch(TdeAudioConvertor& c) {
    observer.SetSource(&c);
    // The bool argument is left untouched.
    c.SetOnAudioConverted([this](TdeAudioConvertor&, const std::uint8_t*, std::size_t size, bool&) {
      log.push_back("event " + std::to_string(size));
    });
  }
};

// Little-endian 16-bit sawtooth that repeats every 50 samples, from -10000 in steps of 400 up to
// 9600. If the byte count is odd, the last byte stays zero.
std::vector<std::uint8_t> Tone(std::size_t bytes) {
  std::vector<std::uint8_t> pcm(bytes);
  for (std::size_t i = 0; i + 1 < bytes; i += 2) {
    const auto v = static_cast<std::int16_t>(((i / 2) % 50) * 400 - 10000);
    pcm[i] = static_cast<std::uint8_t>(v);
    pcm[i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
  }
  return pcm;
}

// Returns the text of an EACMError, or an empty string if nothing was thrown. Any other exception
// passes through.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const EACMError& e) {
    return e.what();
  }
  return "";
}

// With Open on mic to wire, a single stage is built. 1280 bytes are two 640-byte blocks, so 130
// bytes come out in one delivery, and the observer sees them before the event.
TEST(AudioConvertor, EncoderTurnsOneBufferIntoTwoGsmBlocksAndNotifiesBeforeTheEvent) {
  TdeAudioConvertor c;
  c.SetFormatIn(kMic);
  c.SetFormatOut(kWire);
  Sink sink;
  sink.Watch(c);
  c.Open();
  EXPECT_EQ(c.StageCount(), 1u);
  c.Convert(Tone(1280).data(), 1280);
  EXPECT_EQ(sink.log, (std::vector<std::string>{"observer 130", "event 130"}));
  EXPECT_EQ(c.LastSize(), 130u);
  EXPECT_EQ(c.Stage(0).Held(), 0u);
  // 3840 is three times the 1280-byte first block.
  EXPECT_EQ(c.Stage(0).Capacity(), 3840u);
  EXPECT_TRUE(&c.Subject().GetFormat() != nullptr && c.Subject().GetFormat().IsEqual(kWire));
}

struct ChunkCase {
  const char* name;
  bool encode;
  std::vector<std::size_t> feeds;
  std::vector<std::size_t> outputs;
  std::vector<std::uint32_t> held;
};

TEST(AudioConvertor, WholeBlocksAreConvertedAndTheRestHeld) {
  // Traced example for "thousand bytes": 1000 bytes give one block (65 out) and hold 360; then 360
  // + 1000 = 1360 give two blocks (130 out) and hold 80. For "decoder": 100 bytes give one 65-byte
  // block (640 out) and hold 35, and the next 30 complete another block.
  const ChunkCase cases[] = {
      {"one buffer", true, {1280, 1280}, {130, 130}, {0, 0}},
      {"thousand bytes", true, {1000, 1000}, {65, 130}, {360, 80}},
      {"below one block", true, {300, 300, 680}, {0, 0, 130}, {300, 600, 0}},
      {"decoder", false, {130, 100, 30}, {1280, 640, 640}, {0, 35, 0}},
  };
  for (const ChunkCase& k : cases) {
    SCOPED_TRACE(k.name);
    TdeAudioConvertor c;
    c.SetFormatIn(k.encode ? kMic : kWire);
    c.SetFormatOut(k.encode ? kWire : kMic);
    c.Open();
    for (std::size_t i = 0; i < k.feeds.size(); ++i) {
      const std::vector<std::uint8_t> block =
          k.encode ? Tone(k.feeds[i]) : std::vector<std::uint8_t>(k.feeds[i], 0x5A);
      c.Convert(block.data(), block.size());
      EXPECT_EQ(c.LastSize(), k.outputs[i]) << "feed " << i;
      // LastOutput is null whenever a call produced nothing.
      EXPECT_EQ(c.LastOutput() != nullptr, k.outputs[i] != 0) << "feed " << i;
      EXPECT_EQ(c.Stage(0).Held(), k.held[i]) << "feed " << i;
    }
  }
}

// 390 is three times the 130-byte first block.
TEST(AudioConvertor, DecoderCapacityFollowsTheFirstBlock) {
  TdeAudioConvertor c;
  c.SetFormatIn(kWire);
  c.SetFormatOut(kMic);
  c.Open();
  const std::vector<std::uint8_t> gsm(130, 0);
  c.Convert(gsm.data(), gsm.size());
  EXPECT_EQ(c.LastSize(), 1280u);
  EXPECT_EQ(c.Stage(0).Capacity(), 390u);
}

// After a 1280-byte first block the capacity is 3840, so 4000 bytes do not fit. Both attempts are
// refused, and each leaves the converter active with nothing held and nothing delivered, so only
// the two normal blocks reach the sink.
TEST(AudioConvertor, BlockLargerThanThePreparedBufferIsRefused) {
  TdeAudioConvertor c;
  c.SetFormatIn(kMic);
  c.SetFormatOut(kWire);
  Sink sink;
  sink.Watch(c);
  c.Open();
  c.Convert(Tone(1280).data(), 1280);
  const std::vector<std::uint8_t> big = Tone(4000);
  EXPECT_EQ(Message([&] { c.Convert(big.data(), big.size()); }),
            "Audio is too large to fit into conversion buffer");
  EXPECT_THROW(c.Convert(big.data(), big.size()), EACMConversionError);
  EXPECT_TRUE(c.Active());
  EXPECT_EQ(c.LastOutput(), nullptr);
  EXPECT_EQ(c.Stage(0).Held(), 0u);
  c.Convert(Tone(1280).data(), 1280);  // the converter goes on with normal blocks
  EXPECT_EQ(sink.sizes, (std::vector<std::size_t>{130, 130}));
}

// Convert and Close need an active converter, while Open and SetRequestRealTime need an inactive
// one. SetActive(true) when already active does nothing, and SetActive(false) removes the stages.
TEST(AudioConvertor, StateErrors) {
  TdeAudioConvertor c;
  c.SetFormatIn(kMic);
  c.SetFormatOut(kWire);
  const std::uint8_t byte = 0;
  EXPECT_EQ(Message([&] { c.Convert(&byte, 1); }), "Cannot perform this action while not active.");
  EXPECT_EQ(Message([&] { c.Close(); }), "Cannot perform this action while not active.");
  c.SetRequestRealTime(true);
  c.SetActive(true);
  EXPECT_TRUE(c.Active());
  EXPECT_NO_THROW(c.SetActive(true));
  EXPECT_EQ(Message([&] { c.Open(); }), "Cannot perform this action while active.");
  EXPECT_EQ(Message([&] { c.SetRequestRealTime(false); }),
            "Cannot perform this action while active.");
  EXPECT_TRUE(c.RequestRealTime());
  c.SetActive(false);
  EXPECT_FALSE(c.Active());
  EXPECT_EQ(c.StageCount(), 0u);
}

TEST(AudioConvertor, PairsWithoutAPathAreNotPossible) {
  // A 24-bit PCM format is made by editing the 16-bit one. `other` keeps kMic's layout but takes a
  // different format tag. Each pair has to fail Open with the same text and leave the converter
  // inactive.
  TdeWaveFormat pcm24 = TdeWaveFormat::Pcm(1, 22050, 16);
  pcm24.SetwBitsPerSample(24);
  pcm24.SetnBlockAlign(3);
  TdeWaveFormat other = kMic;
  other.SetwFormatTag(0x55);
  const std::pair<TdeWaveFormat, TdeWaveFormat> pairs[] = {
      {pcm24, kWire}, {other, kMic}, {kMic, other}, {kWire, other}};
  for (const auto& [in, out] : pairs) {
    TdeAudioConvertor c;
    c.SetFormatIn(in);
    c.SetFormatOut(out);
    try {
      c.Open();
      ADD_FAILURE() << "opened";
    } catch (const EACMConversionError& e) {
      EXPECT_STREQ(e.what(), "Conversion not possible.");
    }
    EXPECT_FALSE(c.Active());
  }
}

// Where no direct stream exists the chain passes through one or two PCM formats.
TEST(AudioConvertor, ChainsThroughPcmIntermediates) {
  // Formats lists both ends and every intermediate format, and StageCount is one less than its
  // length. Forty feeds of each case let output build up across every stage, and each delivered
  // size must be a whole number of output blocks.
  const TdeWaveFormat pcm8 = TdeWaveFormat::Pcm(1, 22050, 8);
  const TdeWaveFormat tap = TdeWaveFormat::Pcm(2, 48000, 16);
  const TdeWaveFormat wire8k = TdeWaveFormat::Gsm610(8000);
  struct Case {
    const char* name;
    TdeWaveFormat in, out;
    std::vector<TdeWaveFormat> formats;
    std::size_t feed;
  } cases[] = {
      {"pcm identity", kMic, kMic, {kMic, kMic}, 1280},
      {"8-bit to gsm", pcm8, kWire, {pcm8, kMic, kWire}, 640},
      {"gsm to stereo 48k", kWire, tap, {kWire, kMic, tap}, 130},
      {"gsm rate change",
       kWire,
       wire8k,
       {kWire, kMic, TdeWaveFormat::Pcm(1, 8000, 16), wire8k},
       130},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TdeAudioConvertor c;
    c.SetFormatIn(k.in);
    c.SetFormatOut(k.out);
    Sink sink;
    sink.Watch(c);
    c.Open();
    ASSERT_EQ(c.Formats().size(), k.formats.size());
    for (std::size_t i = 0; i < k.formats.size(); ++i) {
      EXPECT_TRUE(c.Formats()[i].IsEqual(k.formats[i])) << "format " << i;
    }
    EXPECT_EQ(c.StageCount(), k.formats.size() - 1);
    const std::vector<std::uint8_t> block(k.feed, 0x40);
    for (int i = 0; i < 40; ++i) c.Convert(block.data(), block.size());
    std::size_t total = 0;
    for (std::size_t size : sink.sizes) {
      EXPECT_EQ(size % k.out.nBlockAlign(), 0u);
      total += size;
    }
    EXPECT_GT(total, 0u);
  }
}

// The converter is never opened. The first block from its source activates it with the source's
// format. Switching the source to 8-bit rebuilds a two-stage chain, 8-bit to 16-bit to GSM, so 640
// bytes become 1280 PCM bytes and then 130 GSM bytes.
TEST(AudioConvertor, FollowsTheFormatOfItsAudioSource) {
  Producer mic(kMic);
  TdeAudioConvertor c;
  c.SetFormatOut(kWire);
  Sink sink;
  sink.Watch(c);
  c.SetAudioSource(&mic);
  EXPECT_EQ(c.AudioSource(), &mic);

  mic.Send(Tone(1280));
  EXPECT_TRUE(c.Active());
  EXPECT_TRUE(c.FormatIn().IsEqual(kMic));
  EXPECT_EQ(c.StageCount(), 1u);

  mic.format = TdeWaveFormat::Pcm(1, 22050, 8);
  mic.Send(std::vector<std::uint8_t>(640, 0x80));
  EXPECT_TRUE(c.FormatIn().IsEqual(mic.format));
  EXPECT_EQ(c.StageCount(), 2u);
  EXPECT_EQ(sink.sizes, (std::vector<std::size_t>{130, 130}));
}

// Both refusals leave the converter without a source.
TEST(AudioConvertor, RefusesItselfAndNonSubjectsAsSource) {
  TdeAudioConvertor c;
  Sink not_a_subject;
  EXPECT_EQ(Message([&] { c.SetAudioSource(&c); }), "Component cannot observe itself.");
  EXPECT_EQ(Message([&] { c.SetAudioSource(&not_a_subject); }),
            "The selected component is not an audio subject.");
  EXPECT_EQ(c.AudioSource(), nullptr);
}

// An observer that closes the converter while a block is delivered must not leave the
// other receivers with freed memory.
TEST(AudioConvertor, ClosingDuringDeliveryKeepsTheBlockValid) {
  // The closer is attached before the reader and closes the converter on delivery. The reader
  // still reads the whole block and the event still fires, and the converter ends up inactive.
  TdeAudioConvertor c;
  c.SetFormatIn(kMic);
  c.SetFormatOut(kWire);
  Sink closer, reader;
  closer.observer.SetSource(&c);
  reader.Watch(c);
  closer.on_data = [&] { c.Close(); };
  c.Open();
  c.Convert(Tone(1280).data(), 1280);
  EXPECT_FALSE(c.Active());
  EXPECT_EQ(reader.log, (std::vector<std::string>{"observer 130", "event 130"}));
}

// The observer's exception leaves Convert before OnAudioConverted is raised, and the converter
// stays open.
TEST(AudioConvertor, ObserverErrorReachesTheCallerAndKeepsTheConverterActive) {
  TdeAudioConvertor c;
  c.SetFormatIn(kMic);
  c.SetFormatOut(kWire);
  Sink sink;
  sink.Watch(c);
  sink.on_data = [] { throw EACMAudioOutError("full"); };
  c.Open();
  EXPECT_THROW(c.Convert(Tone(1280).data(), 1280), EACMAudioOutError);
  EXPECT_TRUE(c.Active());
  EXPECT_EQ(sink.log, (std::vector<std::string>{"observer 130"}));
}

}  // namespace
}  // namespace corvane
