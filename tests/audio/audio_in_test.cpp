/*
 * Tests TdeAudioIn against the simulated devices. Open allocates a fixed pool of buffers and
 * queues them with the device, and the device fills them at the capture rate. Each full buffer
 * goes to the observers, then to OnAudioRecorded, and then back into the queue. AudioInTest sets
 * up the microphone as the client does and records the size and world time of every buffer and the
 * names of the open and close events. The tests cover buffer size rules, events raised once,
 * failing consumers, closing from inside a delivery, and failed device calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/audio_errors.h"
#include "audio/audio_in.h"
#include "audio/audio_observer.h"
#include "audio/wav_file.h"
#include "audio/wav_pcm_source.h"
#include "sim_audio_fixture.h"

namespace corvane {
namespace {

// Counts the blocks it observes and can be told to fail.
class Listener : public TdeAudioComponent {
 public:
  int blocks = 0;
  std::function<void()> on_block;
  TdeAudioObserver observer{*this, [this](IdeAudioSubject&, const std::uint8_t*, std::size_t) {
                              ++blocks;
                              if (on_block) on_block();
                            }};
};

// 32 buffers of 1280 bytes with auto adjust off.
class AudioInTest : public SimAudioTest {
 protected:
  // The microphone as the client sets it up.
  void SetUp() override {
    mic_.SetFormat(VoiceFormat());
    mic_.SetBufferCount(32);
    mic_.SetBufferSize(1280);
    mic_.SetAutoAdjustBufferSize(false);
    mic_.OnAudioRecorded = [this](TdeAudioComponent&, const std::uint8_t*, std::size_t size) {
      sizes_.push_back(size);
      times_.push_back(world_.Now());
    };
    for (auto* event : {&mic_.BeforeOpen, &mic_.AfterOpen, &mic_.BeforeClose, &mic_.AfterClose}) {
      const std::string name = event == &mic_.BeforeOpen    ? "BeforeOpen"
                               : event == &mic_.AfterOpen   ? "AfterOpen"
                               : event == &mic_.BeforeClose ? "BeforeClose"
                                                            : "AfterClose";
      *event = [this, name](TdeAudioComponent&) { events_.push_back(name); };
    }
  }

  // Declared first: the microphone raises its close events into them when it is destroyed.
  std::vector<std::size_t> sizes_;
  std::vector<Millis> times_;
  std::vector<std::string> events_;
  TdeAudioIn mic_{devices_};
};

// size_after is BufferSize once Open has succeeded or failed, and error is the whole text Open
// must raise.
struct BufferSizeCase {
  TdeWaveFormat format;
  bool auto_adjust;
  std::uint32_t size;
  std::uint32_t size_after;
  const char* error;  // nullptr: opens
};

class AudioInBufferSize : public SimAudioTest,
                          public ::testing::WithParamInterface<BufferSizeCase> {};

// A frame is bytes per sample times channels. Mono 16-bit is 2 bytes, so 1281 is cut to 1280, or
// refused when auto adjust is off. Stereo 16-bit is 4 bytes, so 1283 becomes 1280. 8-bit mono is 1
// byte, so 1281 is kept.
TEST_P(AudioInBufferSize, IsCutToWholeFramesOrRefusedAtOpen) {
  const BufferSizeCase& c = GetParam();
  TdeAudioIn mic(devices_);
  mic.SetFormat(c.format);
  mic.SetAutoAdjustBufferSize(c.auto_adjust);
  mic.SetBufferSize(c.size);
  if (c.error == nullptr) {
    mic.Open();
    EXPECT_TRUE(mic.Active());
  } else {
    try {
      mic.Open();
      FAIL() << "opened";
    } catch (const EACMAudioInError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    EXPECT_FALSE(mic.Active());
  }
  EXPECT_EQ(mic.BufferSize(), c.size_after);
}

TdeWaveFormat Gsm() {
  return TdeWaveFormat::Gsm610(22050);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioInBufferSize,
    ::testing::Values(
        BufferSizeCase{TdeWaveFormat::Pcm(1, 22050, 16), true, 1281, 1280, nullptr},
        BufferSizeCase{TdeWaveFormat::Pcm(1, 22050, 16), false, 1281, 1281,
                       "Invalid input buffer size."},
        BufferSizeCase{TdeWaveFormat::Pcm(2, 22050, 16), true, 1283, 1280, nullptr},
        BufferSizeCase{TdeWaveFormat::Pcm(1, 22050, 8), true, 1281, 1281, nullptr},
        // No bits per sample: both size steps are skipped, and the device refuses the codec.
        BufferSizeCase{Gsm(), false, 1281, 1281,
                       "Error opening audio device for input.\r\nThe selected audio format is "
                       "not supported on this machine."}));

// Both refusals leave the earlier value in place.
TEST_F(AudioInTest, SettingsThatAreRefused) {
  EXPECT_THROW(mic_.SetBufferCount(1), EACMAudioIOError);
  EXPECT_EQ(mic_.BufferCount(), 32);
  mic_.Open();
  try {
    mic_.SetBufferSize(640);
    FAIL();
  } catch (const EACMAudioIOError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this action while active.");
  }
  EXPECT_EQ(mic_.BufferSize(), 1280u);
}

// A second Open, SetActive(true), a second Close and SetActive(false) raise no further events.
TEST_F(AudioInTest, OpenAndCloseRaiseTheirEventsOnceEach) {
  mic_.Open();
  mic_.Open();
  mic_.SetActive(true);
  mic_.Close();
  mic_.Close();
  mic_.SetActive(false);
  EXPECT_EQ(events_,
            (std::vector<std::string>{"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose"}));
}

// Open allocates all 64 blocks at once. 22050 Hz 16-bit mono fills 44100 bytes a second, so 2 s
// make 88200 bytes, or 68 whole 1280-byte buffers. Each buffer arrives at its due time, all 32 are
// queued again afterwards, and no further allocation takes place.
TEST_F(AudioInTest, BuffersCirculateAtTheCaptureCadenceWithoutAllocating) {
  Listener listener;
  listener.observer.SetSource(&mic_);
  mic_.Open();
  const std::size_t allocations = mic_.Pool().AllocationCount();
  EXPECT_EQ(allocations, 64u);  // 32 headers and 32 data blocks
  world_.RunFor(Millis(2000));

  ASSERT_EQ(sizes_.size(), 68u);  // 2 s of 22050 Hz 16-bit mono in 1280-byte buffers
  EXPECT_EQ(listener.blocks, 68);
  for (std::size_t k = 0; k < times_.size(); ++k) {
    EXPECT_EQ(times_[k], VoiceBufferDue(static_cast<int>(k) + 1));
    EXPECT_EQ(sizes_[k], 1280u);
  }
  EXPECT_EQ(mic_.QueuedHeaders().size(), 32u);
  EXPECT_EQ(mic_.Pool().AllocationCount(), allocations);
}

// A consumer that fails must not take buffers out of circulation: the failed buffer goes
// back to the device all the same, so the microphone never runs out of buffers.
TEST_F(AudioInTest, ABufferWhoseConsumerFailedStillCirculates) {
  // In the first 2 s the observer fails on every buffer. Next, only OnAudioRecorded fails, so it
  // counts the buffers from 2 s to 3 s. Last, the error handler sets raise to false, which lets
  // OnAudioRecorded run even though the observer fails. Throughout, listener.blocks counts every
  // buffer.
  Listener listener;
  listener.observer.SetSource(&mic_);
  listener.on_block = [] { throw std::runtime_error("observer failed"); };
  mic_.Open();
  world_.RunFor(Millis(2000));  // 68 buffers, every one of them failing
  EXPECT_EQ(listener.blocks, 68);
  EXPECT_TRUE(sizes_.empty()) << "the failure leaves the handler before OnAudioRecorded";
  EXPECT_EQ(mic_.QueuedHeaders().size(), 32u);

  listener.on_block = nullptr;
  mic_.OnAudioRecorded = [this](TdeAudioComponent&, const std::uint8_t*, std::size_t size) {
    sizes_.push_back(size);
    throw std::runtime_error("handler failed");
  };
  world_.RunFor(Millis(1000));
  EXPECT_EQ(listener.blocks, VoiceBuffersBy(Millis(3000)));
  EXPECT_EQ(sizes_.size(), static_cast<std::size_t>(VoiceBuffersBy(Millis(3000)) - 68));

  // An error handler that swallows the observer's failure lets OnAudioRecorded run.
  mic_.OnAudioRecorded = [this](TdeAudioComponent&, const std::uint8_t*, std::size_t size) {
    sizes_.push_back(size);
  };
  listener.on_block = [] { throw std::runtime_error("observer failed"); };
  mic_.SetOnObserverError([](TdeAudioSubject&, IdeAudioObserver&, const std::exception&,
                             bool& raise) { raise = false; });
  world_.RunFor(Millis(1000));
  EXPECT_EQ(sizes_.size(), static_cast<std::size_t>(VoiceBuffersBy(Millis(4000)) - 68));
}

// One 1280-byte buffer is 640 samples, about 29 ms. So 45 ms deliver one buffer, and 100 ms after
// reopening deliver three more, timed from the reopen at 45 ms and not from the closed device's
// half-full buffer.
TEST_F(AudioInTest, BuffersOfAClosedDeviceAreNeverDelivered) {
  mic_.Open();
  world_.RunFor(Millis(45));  // one buffer delivered, the next one half full
  ASSERT_EQ(sizes_.size(), 1u);
  mic_.Close();
  mic_.Open();  // the reset's reports of the old buffers are still pending now
  world_.RunFor(Millis(100));

  // Only full buffers of the new device, at its own cadence.
  ASSERT_EQ(sizes_.size(), 4u);
  for (std::size_t k = 1; k < sizes_.size(); ++k) {
    EXPECT_EQ(sizes_[k], 1280u);
    EXPECT_EQ(times_[k], VoiceBufferDue(static_cast<int>(k), Millis(45)));
  }
  EXPECT_EQ(mic_.QueuedHeaders().size(), 32u);
}

// The first call closes and reopens, and the second only closes. So exactly two buffers arrive,
// and none are left queued.
TEST_F(AudioInTest, AHandlerMayCloseOrReopenTheMicrophone) {
  int calls = 0;
  mic_.OnAudioRecorded = [&](TdeAudioComponent&, const std::uint8_t*, std::size_t) {
    if (++calls == 1) {
      mic_.Close();
      mic_.Open();
    } else {
      mic_.Close();
    }
  };
  mic_.Open();
  world_.RunFor(Millis(200));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(mic_.Active());
  EXPECT_TRUE(mic_.QueuedHeaders().empty());
}

// The observer closes the microphone on the first buffer, yet OnAudioRecorded still reads that
// buffer in full. No later buffer comes, because the device is closed.
TEST_F(AudioInTest, ABufferStaysReadableForTheRestOfItsDeliveryAfterAnObserverClosed) {
  Listener closer;
  closer.observer.SetSource(&mic_);
  closer.on_block = [&] { mic_.Close(); };
  int sum = 0;
  mic_.OnAudioRecorded = [&](TdeAudioComponent&, const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) sum += data[i];  // silence: all zero
  };
  mic_.Open();
  world_.RunFor(Millis(100));
  EXPECT_EQ(closer.blocks, 1);
  EXPECT_EQ(sum, 0);
  EXPECT_FALSE(mic_.Active());
}

// Each case makes one device call fail once. Open raises its context plus the result text, raises
// only BeforeOpen, and leaves nothing queued. Afterwards a plain Open works and delivers three
// buffers in 100 ms.
TEST_F(AudioInTest, AFailedOpenLeavesTheMicrophoneClosedAndReusable) {
  struct Case {
    WaveCall call;
    MMRESULT result;
    const char* message;
  };
  const Case cases[] = {
      {WaveCall::kOpen, MMSYSERR_BADDEVICEID,
       "Error opening audio device for input.\r\nBad device ID."},
      {WaveCall::kPrepare, MMSYSERR_NOMEM,
       "Error preparing input header.\r\nThe system is unable to allocate resources."},
      {WaveCall::kAddBuffer, MMSYSERR_INVALPARAM,
       "Error adding input buffer.\r\nAt least one parameter is invalid."},
      {WaveCall::kStart, MMSYSERR_ERROR,
       "Error opening audio device for input.\r\nAn unexpected error has occurred (code #1)."},
  };
  for (const Case& c : cases) {
    events_.clear();
    devices_.FailNext(c.call, c.result);
    try {
      mic_.Open();
      FAIL() << c.message;
    } catch (const EACMAudioInError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_FALSE(mic_.Active());
    EXPECT_EQ(events_, std::vector<std::string>{"BeforeOpen"});
    EXPECT_TRUE(mic_.QueuedHeaders().empty());
  }
  mic_.Open();  // the device was closed again after each failure
  world_.RunFor(Millis(100));
  EXPECT_EQ(sizes_.size(), 3u);
}

// A failed reset raises only BeforeClose and keeps the microphone active. The next Close, with no
// failure injected, closes it.
TEST_F(AudioInTest, AFailedCloseKeepsTheMicrophoneActive) {
  mic_.Open();
  events_.clear();
  devices_.FailNext(WaveCall::kReset, MMSYSERR_INVALHANDLE);
  try {
    mic_.Close();
    FAIL();
  } catch (const EACMAudioInError& e) {
    EXPECT_STREQ(e.what(), "Error closing input device.\r\nThe specified handle is invalid.");
  }
  EXPECT_TRUE(mic_.Active());
  EXPECT_EQ(events_, std::vector<std::string>{"BeforeClose"});
  mic_.Close();
  EXPECT_FALSE(mic_.Active());
}

TEST_F(AudioInTest, TheSimulatedMicrophoneHearsAWavFileInOrder) {
  // 4000 bytes of a repeating byte pattern, removed from disk once the source is made. Four
  // buffers are 5120 bytes, so the first 4000 bytes heard must match the file and the other 1120
  // must be silence.
  WavAudio speech{VoiceFormat(), std::vector<std::uint8_t>(4000)};
  for (std::size_t i = 0; i < speech.data.size(); ++i)
    speech.data[i] = static_cast<std::uint8_t>(i * 7);
  const auto path = std::filesystem::temp_directory_path() /
                    ("corvane_mic_" + std::to_string(::getpid()) + ".wav");
  WriteWavFile(path, speech);
  devices_.SetCaptureSource(MakeWavPcmSource(path, false));
  std::filesystem::remove(path);

  std::vector<std::uint8_t> heard;
  mic_.OnAudioRecorded = [&](TdeAudioComponent&, const std::uint8_t* data, std::size_t size) {
    heard.insert(heard.end(), data, data + size);
  };
  mic_.Open();
  world_.RunFor(Millis(120));  // four buffers: the file's 4000 bytes, then silence
  ASSERT_EQ(heard.size(), 4u * 1280);
  EXPECT_TRUE(std::equal(speech.data.begin(), speech.data.end(), heard.begin()));
  EXPECT_TRUE(
      std::all_of(heard.begin() + 4000, heard.end(), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace corvane
