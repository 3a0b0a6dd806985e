/*
 * Tests the player that writes audio blocks to a simulated wave-out device. Each test sets a
 * pre-roll with SetBufferCount and a cap on blocks at the device with SetMaximumBuffers, then
 * opens the player. It feeds blocks tagged by their first byte through Play or a source subject
 * and advances simulated time with world_.RunFor. It then compares the device's recording (Heard)
 * and the OnAudioPlayed reports (played_) with the tags sent. QueuedCount counts blocks at the
 * device and PendingCount blocks held back, while QueuedHeaders and the pool's AllocationCount
 * show whether finished blocks were released.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/audio_errors.h"
#include "audio/audio_observer.h"
#include "audio/audio_out.h"
#include "audio/audio_subject.h"
#include "sim_audio_fixture.h"

namespace corvane {
namespace {

// A component that produces audio on demand, as a decoder would.
class Feeder : public TdeAudioComponent {
 public:
  // Returning the subject is what lets the player's SetAudioSource accept this component as a
  // source.
  IdeAudioSubject* AsAudioSubject() override { return &subject; }
  TdeWaveFormat format = TdeWaveFormat::Pcm(1, 22050, 16);
  // Declared after format because members are initialised in declaration order, so format already
  // holds its value when the subject is built from it.
  TdeAudioSubject subject{*this, format};
};

// Logs each block handed on by the player, by its first byte.
class Watcher : public TdeAudioComponent {
 public:
  std::vector<int> blocks;
  // Runs only for blocks the player hands on to observers; the test at the end of the file shows
  // that these are just the 1280-byte ones.
  TdeAudioObserver observer{*this, [this](IdeAudioSubject&, const std::uint8_t* data, std::size_t) {
                              blocks.push_back(data[0]);
                            }};
};

class AudioOutTest : public SimAudioTest {
 protected:
  // A peer's player as the client sets it up.
  void SetUp() override {
    player_.SetFormat(VoiceFormat());
    // Fifteen blocks of pre-roll: nothing reaches the device until a sixteenth arrives.
    player_.SetBufferCount(15);
    // Zero puts no cap on blocks at the device: the first test queues 17 with this setting and
    // none is dropped.
    player_.SetMaximumBuffers(0);
    player_.OnAudioPlayed = [this](TdeAudioComponent&, const std::uint8_t* data, std::size_t) {
      played_.push_back(data[0]);
    };
  }
  // Plays a block whose bytes all hold `tag`.
  void Play(int tag, std::size_t size = 1280) {
    // Every byte holds the tag, so the first byte identifies the block; the cast keeps only the
    // low eight bits, so tags must stay below 256.
    const std::vector<std::uint8_t> block(size, static_cast<std::uint8_t>(tag));
    player_.Play(block.data(), block.size());
  }
  std::vector<int> Heard() const {
    std::vector<int> tags;
    // Reads the tags in the order the device recorded the blocks.
    for (const PlayedBlock& b : devices_.Recorder().Blocks()) tags.push_back(b.data.at(0));
    return tags;
  }

  std::vector<int> played_;
  TdeAudioOut player_{devices_};
};

TEST_F(AudioOutTest, HoldsAPrerollThenWritesEverythingInOrder) {
  player_.Open();
  for (int block = 1; block <= 15; ++block) {
    Play(block);
    EXPECT_EQ(player_.QueuedCount(), 0u) << block;
    EXPECT_EQ(player_.PendingCount(), static_cast<std::size_t>(block));
  }
  // Half a second passes with all fifteen blocks held back, which is why the first recorded block
  // starts at 500 ms.
  world_.RunFor(Millis(500));
  EXPECT_TRUE(Heard().empty()) << "nothing is heard during the pre-roll";

  // The sixteenth block ends the pre-roll: the fifteen pending blocks and this one go to the
  // device together, so 16 are queued and none pending.
  Play(16);
  EXPECT_EQ(player_.QueuedCount(), 16u);
  EXPECT_EQ(player_.PendingCount(), 0u);
  Play(17);
  EXPECT_EQ(player_.QueuedCount(), 17u);
  world_.RunFor(Millis(1000));

  std::vector<int> expected;
  for (int block = 1; block <= 17; ++block) expected.push_back(block);
  EXPECT_EQ(Heard(), expected);
  EXPECT_EQ(played_, expected);
  EXPECT_EQ(devices_.Recorder().Blocks()[0].start, Millis(500));
  EXPECT_EQ(player_.QueuedCount(), 0u);
  EXPECT_TRUE(player_.QueuedHeaders().empty());
}

TEST_F(AudioOutTest, WithoutPrerollEveryBlockIsWrittenOnArrival) {
  player_.SetBufferCount(0);
  player_.Open();
  Play(1);
  EXPECT_EQ(player_.QueuedCount(), 1u);
  // The block is written at once but is not yet in the recording at 10 ms; it appears by 30 ms.
  world_.RunFor(Millis(10));
  EXPECT_EQ(devices_.Recorder().Blocks().size(), 0u);
  world_.RunFor(Millis(20));
  EXPECT_EQ(Heard(), std::vector<int>{1});
}

TEST_F(AudioOutTest, MaximumBuffersDropsBlocksWhileTheDeviceIsFull) {
  player_.SetBufferCount(0);
  player_.SetMaximumBuffers(2);
  player_.Open();
  Play(1);
  Play(2);
  // With the cap at 2, block 3 is discarded rather than held, and it never reaches the device.
  Play(3);  // dropped: two at the device
  EXPECT_EQ(player_.QueuedCount(), 2u);
  world_.RunFor(Millis(30));  // block 1 has played
  // Block 1 finishing frees a place, so block 4 is accepted and the heard order is 1, 2, 4.
  EXPECT_EQ(player_.QueuedCount(), 1u);
  Play(4);
  EXPECT_EQ(player_.QueuedCount(), 2u);
  world_.RunFor(Millis(200));
  EXPECT_EQ(Heard(), (std::vector<int>{1, 2, 4}));

  try {
    // The cap can only change while the player is closed.
    player_.SetMaximumBuffers(5);
    FAIL();
  } catch (const EACMAudioIOError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this action while active.");
  }
}

TEST_F(AudioOutTest, ABurstShorterThanThePrerollIsNeverHeard) {
  player_.Open();
  for (int block = 1; block <= 15; ++block) Play(block);
  // Closing before the pre-roll fills discards the held blocks unwritten, and the pool ends with
  // no allocations.
  player_.Close();
  world_.RunFor(Millis(1000));
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(player_.Pool().AllocationCount(), 0u);
}

TEST_F(AudioOutTest, OnlyFinished1280ByteBlocksAreHandedOnObserversFirst) {
  Watcher first;
  first.observer.SetSource(&player_);
  player_.OnAudioPlayed = [&](TdeAudioComponent&, const std::uint8_t* data, std::size_t size) {
    // When the callback runs for a block, the observer has already logged it, so its list is one
    // entry longer than played_.
    EXPECT_EQ(first.blocks.size(), played_.size() + 1) << "observers come first";
    EXPECT_EQ(size, 1280u);
    played_.push_back(data[0]);
  };
  player_.SetBufferCount(0);
  player_.Open();
  Play(1, 1000);
  Play(2, 1280);
  // Blocks of 1000 and 1282 bytes are still played, but only the 1280-byte block is reported.
  Play(3, 1282);
  world_.RunFor(Millis(200));

  EXPECT_EQ(Heard(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(first.blocks, std::vector<int>{2});
  EXPECT_EQ(played_, std::vector<int>{2});
  EXPECT_TRUE(player_.QueuedHeaders().empty()) << "the others are released all the same";
  EXPECT_EQ(player_.QueuedCount(), 0u);
}

TEST_F(AudioOutTest, AFailingDisplayDoesNotStopPlayback) {
  player_.OnAudioPlayed = [](TdeAudioComponent&, const std::uint8_t*, std::size_t) {
    // The exception from the callback must not stop the later blocks or keep their headers.
    throw std::runtime_error("display failed");
  };
  player_.SetBufferCount(0);
  player_.Open();
  for (int block = 1; block <= 3; ++block) Play(block);
  world_.RunFor(Millis(200));
  EXPECT_EQ(Heard(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(player_.QueuedCount(), 0u);
  EXPECT_TRUE(player_.QueuedHeaders().empty());
}

TEST_F(AudioOutTest, ReportsOfAClosedDeviceChangeNothingAfterReopening) {
  player_.SetBufferCount(0);
  player_.Open();
  Play(1);
  Play(2);
  world_.RunFor(Millis(10));
  // After reopening, the late reports of blocks 1 and 2 must be ignored, so played_ holds only
  // block 3.
  player_.Close();  // the reset's reports of blocks 1 and 2 are pending now
  player_.Open();
  Play(3);
  world_.RunFor(Millis(200));

  EXPECT_EQ(played_, std::vector<int>{3});
  EXPECT_EQ(player_.QueuedCount(), 0u);
  EXPECT_TRUE(player_.QueuedHeaders().empty());
}

TEST_F(AudioOutTest, FollowsItsSourceWhileOpenAndDropsItsBlocksWhileClosed) {
  Feeder decoder;
  player_.SetAudioSource(&decoder);
  player_.SetBufferCount(0);
  const std::vector<std::uint8_t> block(1280, 7);
  // While closed, a block arriving from the source is dropped silently, but a direct Play throws.
  decoder.subject.Notify(block.data(), block.size());  // closed: dropped
  try {
    player_.Play(block.data(), block.size());
    FAIL();
  } catch (const EACMAudioIOError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this action while not active.");
  }
  player_.Open();
  decoder.subject.Notify(block.data(), block.size());
  // A zero-length block is dropped, so only the one block tagged 7 is heard.
  decoder.subject.Notify(block.data(), 0);  // empty: dropped
  world_.RunFor(Millis(100));
  EXPECT_EQ(Heard(), std::vector<int>{7});
}

TEST_F(AudioOutTest, SteadyPlaybackRecyclesItsBlocks) {
  player_.Open();
  const std::vector<std::uint8_t> block(1280, 1);
  // Sixteen blocks end the pre-roll; afterwards one block per 29 ms keeps the device supplied.
  for (int i = 0; i < 16; ++i) player_.Play(block.data(), block.size());
  std::size_t allocations = 0;
  for (int tick = 0; tick < 200; ++tick) {
    world_.RunFor(Millis(29));
    player_.Play(block.data(), block.size());
    // Counted after 20 ticks, once start-up allocation is over; an unchanged count at the end
    // means finished blocks are reused.
    if (tick == 20) allocations = player_.Pool().AllocationCount();
  }
  EXPECT_EQ(player_.Pool().AllocationCount(), allocations);
  EXPECT_EQ(played_.size(), devices_.Recorder().Blocks().size());
}

TEST_F(AudioOutTest, AFailedWriteKeepsTheBlockForTheNextOne) {
  player_.SetBufferCount(0);
  player_.Open();
  devices_.FailNext(WaveCall::kWrite, MMSYSERR_NOMEM);
  // The failed write throws but keeps block 1 pending, and the next Play writes it ahead of block
  // 2.
  EXPECT_THROW(Play(1), EACMAudioOutError);
  EXPECT_EQ(player_.PendingCount(), 1u);
  Play(2);
  world_.RunFor(Millis(100));
  EXPECT_EQ(Heard(), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace corvane
