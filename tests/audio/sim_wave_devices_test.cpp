/*
 * Tests the simulated wave-in and wave-out devices in the voice format, which runs at 44100 bytes
 * per second, so one 1280-byte buffer takes about 29.02 ms of virtual time. Each test queues
 * buffers that it owns and drives the virtual clock with RunFor. It then checks what the Note
 * handler logged in returned_ and the blocks held by the playback recorder. Expected times come
 * from rounding byte positions up to whole milliseconds, the same way VoiceBufferDue does.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/wave/pcm_source.h"
#include "platform/wave/wave_device.h"
#include "sim_audio_fixture.h"

namespace corvane {
namespace {

// 16-bit samples counting up from 0, so a buffer tells where in the stream it was heard.
std::vector<std::uint8_t> Ramp(int samples) {
  // Each sample takes two bytes, low byte first, so FirstSample reads back the sample's index. The
  // index would wrap after 65535, which the 20000-sample ramp never reaches.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(samples) * 2);
  for (int i = 0; i < samples; ++i) {
    const auto v = static_cast<std::uint16_t>(i);
    bytes[2 * i] = static_cast<std::uint8_t>(v);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  return bytes;
}

int FirstSample(const WaveHeader& header) {
  std::int16_t v;
  // memcpy avoids an unaligned 16-bit read from the byte buffer.
  std::memcpy(&v, header.data, 2);
  return v;
}

// One report from the device. bytes is copied when the report arrives, because the same header is
// refilled later.
struct Returned {
  Millis at;
  WaveHeader* header;
  std::uint32_t bytes;
};

// Buffers and a done handler that notes each returned buffer and its time.
class SimWaveTest : public SimAudioTest {
 protected:
  // Each header points into its own byte vector. Headers are held by unique_ptr so their addresses
  // stay fixed while the device holds them, and growing data_ moves the inner vectors without
  // moving their buffers.
  void MakeBuffers(int count, std::uint32_t size) {
    for (int i = 0; i < count; ++i) {
      data_.emplace_back(size);
      headers_.push_back(std::make_unique<WaveHeader>());
      headers_.back()->data = data_.back().data();
      headers_.back()->buffer_length = size;
    }
  }
  // The handler logs the virtual time and bytes_recorded before it calls then, so a re-queue
  // inside then cannot change the logged entry.
  WaveDoneHandler Note(std::function<void(WaveHeader&)> then = nullptr) {
    return [this, then](WaveHeader& h) {
      returned_.push_back({world_.Now(), &h, h.bytes_recorded});
      if (then) then(h);
    };
  }

  std::vector<std::vector<std::uint8_t>> data_;
  std::vector<std::unique_ptr<WaveHeader>> headers_;
  std::vector<Returned> returned_;
};

// The handler re-queues each buffer, so capture never starves. In 1000 ms that gives 44100 / 1280
// = 34 full buffers, cycling through the four buffers in order.
TEST_F(SimWaveTest, CaptureFillsA1280ByteBufferEvery29MsOfVirtualTime) {
  auto in = devices_.CreateWaveIn();
  ASSERT_EQ(in->Open(VoiceDeviceFormat(), Note([&](WaveHeader& h) { in->AddBuffer(h); })),
            MMSYSERR_NOERROR);
  MakeBuffers(4, 1280);
  for (auto& h : headers_) {
    ASSERT_EQ(in->Prepare(*h), MMSYSERR_NOERROR);
    ASSERT_EQ(in->AddBuffer(*h), MMSYSERR_NOERROR);
  }
  ASSERT_EQ(in->Start(), MMSYSERR_NOERROR);
  world_.RunFor(Millis(1000));

  ASSERT_EQ(returned_.size(), 34u);  // 44100 bytes per second / 1280
  for (std::size_t k = 0; k < returned_.size(); ++k) {
    // Due times round up. Buffer 1 is full at 1280000 / 44100 = 29.02 ms and is reported at 30;
    // buffer 2 is full at 58.05 and is reported at 59.
    EXPECT_EQ(returned_[k].at, VoiceBufferDue(static_cast<int>(k) + 1)) << k;
    EXPECT_EQ(returned_[k].bytes, 1280u);
    EXPECT_EQ(returned_[k].header, headers_[k % 4].get());  // in queue order
  }
  EXPECT_EQ(returned_[1].at - returned_[0].at, Millis(29));
}

// With one buffer and no re-queue, the ramp keeps playing while nothing is queued. At 130 ms, 5733
// bytes have passed, cut to 5732, so the next buffer starts at sample 2866 instead of 640.
TEST_F(SimWaveTest, CaptureHearsTheSourceAndLosesWhatCameWhileNoBufferWasQueued) {
  devices_.SetCaptureSource(
      std::make_unique<MemoryPcmSource>(VoiceDeviceFormat(), Ramp(20000), false));
  auto in = devices_.CreateWaveIn();
  ASSERT_EQ(in->Open(VoiceDeviceFormat(), Note()), MMSYSERR_NOERROR);
  MakeBuffers(1, 1280);
  in->Prepare(*headers_[0]);
  in->AddBuffer(*headers_[0]);
  in->Start();
  world_.RunFor(Millis(130));
  ASSERT_EQ(returned_.size(), 1u);
  EXPECT_EQ(FirstSample(*headers_[0]), 0);

  in->AddBuffer(*headers_[0]);  // 130 ms in: 5733 bytes heard, 5732 in whole samples
  // The second buffer needs bytes up to 5732 + 1280 = 7012, which arrive near 159 ms, inside this
  // run.
  world_.RunFor(Millis(100));
  ASSERT_EQ(returned_.size(), 2u);
  EXPECT_EQ(FirstSample(*headers_[0]), 2866);
}

TEST_F(SimWaveTest, ResetReturnsEveryBufferInOrderAndCloseCutsOffTheirReports) {
  auto in = devices_.CreateWaveIn();
  ASSERT_EQ(in->Open(VoiceDeviceFormat(), Note()), MMSYSERR_NOERROR);
  MakeBuffers(3, 1280);
  for (auto& h : headers_) {
    in->Prepare(*h);
    in->AddBuffer(*h);
  }
  in->Start();
  world_.RunFor(Millis(40));  // buffer 1 full at 30 ms; 1764 bytes heard at 40 ms
  ASSERT_EQ(returned_.size(), 1u);
  // Close and Unprepare both refuse while buffers are still queued.
  EXPECT_EQ(in->Close(), WAVERR_STILLPLAYING);
  EXPECT_EQ(in->Unprepare(*headers_[1]), WAVERR_STILLPLAYING);

  // Reset hands back every queued buffer, but the reports are posted and arrive only when the
  // clock runs.
  ASSERT_EQ(in->Reset(), MMSYSERR_NOERROR);
  EXPECT_TRUE(returned_.size() == 1u) << "reports are asynchronous";
  world_.RunFor(Millis(1));
  ASSERT_EQ(returned_.size(), 3u);
  EXPECT_EQ(returned_[1].header, headers_[1].get());
  // The second buffer keeps the 484 bytes heard after the first one filled; the third buffer got
  // none.
  EXPECT_EQ(returned_[1].bytes, 1764u - 1280u);
  EXPECT_EQ(returned_[2].bytes, 0u);

  // Reset and Close at once: the reports posted by the reset never arrive.
  for (int i : {1, 2}) in->AddBuffer(*headers_[i]);
  // The test resets, unprepares and closes before the clock moves. The count staying at 3 shows
  // that Close drops the reports the reset posted.
  in->Start();
  ASSERT_EQ(in->Reset(), MMSYSERR_NOERROR);
  for (auto& h : headers_) EXPECT_EQ(in->Unprepare(*h), MMSYSERR_NOERROR);
  ASSERT_EQ(in->Close(), MMSYSERR_NOERROR);
  world_.RunFor(Millis(100));
  EXPECT_EQ(returned_.size(), 3u);
}

// Blocks written together play back to back. Their ends at 30, 59 and 88 ms equal
// VoiceBufferDue(1..3), so rounding applies to the running position and not to each 29.02 ms
// block.
TEST_F(SimWaveTest, PlaybackPlaysBackToBackAndRecordsWhenEachBlockPlayed) {
  auto out = devices_.CreateWaveOut();
  ASSERT_EQ(out->Open(VoiceDeviceFormat(), Note()), MMSYSERR_NOERROR);
  MakeBuffers(4, 1280);
  for (int i = 0; i < 3; ++i) {
    std::memset(headers_[i]->data, i + 1, 1280);
    out->Prepare(*headers_[i]);
    ASSERT_EQ(out->Write(*headers_[i]), MMSYSERR_NOERROR);
  }
  world_.RunFor(Millis(200));
  out->Prepare(*headers_[3]);
  out->Write(*headers_[3]);  // the stream ran dry: this one starts at once
  world_.RunFor(Millis(100));

  const auto& played = devices_.Recorder().Blocks();
  ASSERT_EQ(played.size(), 4u);
  // The fourth block was written at 200 ms, after the stream ran dry, so its count starts fresh:
  // 200 + 30.
  const Millis starts[] = {Millis(0), Millis(30), Millis(59), Millis(200)};
  const Millis ends[] = {Millis(30), Millis(59), Millis(88), Millis(230)};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(played[i].start, starts[i]) << i;
    EXPECT_EQ(played[i].end, ends[i]) << i;
    EXPECT_TRUE(played[i].complete);
    // Each block is reported exactly when it ends.
    EXPECT_EQ(returned_[i].at, ends[i]);
  }
  EXPECT_EQ(played[1].data, std::vector<std::uint8_t>(1280, 2));
}

// Reset comes at 10 ms: 10 × 44.1 = 441 bytes heard, rounded down to 440 for whole 2-byte samples.
// The second block never starts, yet both headers come back.
TEST_F(SimWaveTest, PlaybackResetStopsAtOnceAndKeepsOnlyWhatWasHeard) {
  auto out = devices_.CreateWaveOut();
  ASSERT_EQ(out->Open(VoiceDeviceFormat(), Note()), MMSYSERR_NOERROR);
  MakeBuffers(2, 1280);
  for (auto& h : headers_) {
    out->Prepare(*h);
    out->Write(*h);
  }
  world_.RunFor(Millis(10));
  ASSERT_EQ(out->Reset(), MMSYSERR_NOERROR);
  world_.RunFor(Millis(100));

  ASSERT_EQ(devices_.Recorder().Blocks().size(), 1u);
  const PlayedBlock& cut = devices_.Recorder().Blocks()[0];
  EXPECT_FALSE(cut.complete);
  EXPECT_EQ(cut.end, Millis(10));
  EXPECT_EQ(cut.data.size(), 440u);  // 10 ms at 44100 bytes per second, whole samples
  ASSERT_EQ(returned_.size(), 2u);
  EXPECT_EQ(returned_[0].at, Millis(10));
}

// The device refuses a non-PCM tag, a capture source whose format differs from the request, one
// failure set by FailNext, a second Open of an open device, and AddBuffer on an unprepared header.
TEST_F(SimWaveTest, RefusesWhatARealDeviceRefuses) {
  auto in = devices_.CreateWaveIn();
  WaveFormat gsm = VoiceDeviceFormat();
  gsm.format_tag = 0x31;
  EXPECT_EQ(in->Open(gsm, Note()), WAVERR_BADFORMAT);

  devices_.SetCaptureSource(
      std::make_unique<SilenceSource>(WaveFormat{kWaveFormatPcm, 2, 48000, 4, 16}));
  EXPECT_EQ(in->Open(VoiceDeviceFormat(), Note()), WAVERR_BADFORMAT);
  devices_.SetCaptureSource(nullptr);

  devices_.FailNext(WaveCall::kOpen, MMSYSERR_BADDEVICEID);
  EXPECT_EQ(in->Open(VoiceDeviceFormat(), Note()), MMSYSERR_BADDEVICEID);
  // FailNext covers one call only, so the next Open succeeds.
  ASSERT_EQ(in->Open(VoiceDeviceFormat(), Note()), MMSYSERR_NOERROR);
  EXPECT_EQ(in->Open(VoiceDeviceFormat(), Note()), MMSYSERR_ALLOCATED);

  MakeBuffers(1, 1280);
  EXPECT_EQ(in->AddBuffer(*headers_[0]), WAVERR_UNPREPARED);
}

TEST(PcmSources, ToneAndSilenceProduceTheirSamples) {
  const WaveFormat stereo{kWaveFormatPcm, 2, 8000, 4, 16};
  ToneSource tone(stereo, 2000, 0.5);  // a quarter period per sample: 0, peak, 0, -peak
  std::vector<std::uint8_t> bytes(16);
  tone.Read(std::span(bytes).first(3));  // a read may split a sample
  tone.Read(std::span(bytes).subspan(3));
  std::vector<std::int16_t> samples(8);
  std::memcpy(samples.data(), bytes.data(), bytes.size());
  EXPECT_EQ(samples, (std::vector<std::int16_t>{0, 0, 16384, 16384, 0, 0, -16384, -16384}));

  SilenceSource silence8({kWaveFormatPcm, 1, 8000, 1, 8});
  std::vector<std::uint8_t> quiet(4);
  silence8.Read(quiet);
  // Silence in 8-bit PCM is the unsigned midpoint 0x80, not zero.
  EXPECT_EQ(quiet, std::vector<std::uint8_t>(4, 0x80));
}

}  // namespace
}  // namespace corvane
