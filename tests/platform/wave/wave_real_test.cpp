#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/audio_in.h"
#include "audio/audio_out.h"
#include "audio/wave_format.h"
#include "platform/runtime/qt_runtime.h"
#include "platform/wave/pcm_source.h"
#include "platform/wave/qt_wave_devices.h"
#include "support/real_tier.h"

namespace corvane {
namespace {

constexpr WaveFormat kVoice{kWaveFormatPcm, 1, 22050, 2, 16};

// Lets the Qt loop run for `ms` milliseconds.
void RunLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Lets the Qt loop run until `done` holds or `limit_ms` have passed.
bool RunLoopUntil(const std::function<bool()>& done, int limit_ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limit_ms) RunLoop(10);
  return done();
}

// How much of a window of 16-bit samples is a sine of `hz` (1 = all of it), by Goertzel.
double ToneShare(const std::int16_t* x, int n, double hz, double rate) {
  const double w = 2 * M_PI * hz / rate;
  double s1 = 0, s2 = 0, energy = 0;
  for (int i = 0; i < n; ++i) {
    const double s = x[i] + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s;
    energy += double(x[i]) * x[i];
  }
  const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
  return energy > 0 ? 2 * power / (n * energy) : 0;
}

// Records what the null sink "spk" plays, from its monitor (22050 Hz mono 16-bit), and
// when: each arrival of data bounds the time by which its samples had been played, on the
// given clock.
class SinkMonitor {
 public:
  static constexpr double kRate = 22050;

  explicit SinkMonitor(const QElapsedTimer& clock) : clock_(clock) {
    QObject::connect(&parec_, &QProcess::readyReadStandardOutput, [this] { Take(); });
  }
  ~SinkMonitor() { Stop(); }

  // Starts listening and waits until the monitor delivers: a null sink that has been idle
  // can take a second or two to come up. Listening also keeps its latency low.
  bool Start(const QString& parec) {
    parec_.start(parec, {"--latency-msec=20", "--device=spk.monitor", "--rate=22050",
                         "--channels=1", "--format=s16le", "--raw"});
    if (!parec_.waitForStarted(5000)) return false;
    const bool flowing = RunLoopUntil([&] { return Samples() >= 0.3 * kRate; }, 5000);
    RunLoop(200);
    Clear();
    return flowing;
  }
  void Stop() {
    if (parec_.state() == QProcess::NotRunning) return;
    parec_.terminate();
    parec_.waitForFinished(5000);
    Take();
  }
  void Clear() {
    heard_.clear();
    arrivals_.clear();
  }

  const QByteArray& Heard() const { return heard_; }
  const std::int16_t* Data() const {
    return reinterpret_cast<const std::int16_t*>(heard_.constData());
  }
  int Samples() const { return static_cast<int>(heard_.size() / 2); }

  // The latest time on the clock at which `sample` had been played.
  double PlayedBy(int sample) const {
    double by = 1e18;
    for (const auto& [count, at] : arrivals_) {
      if (count > sample) by = std::min(by, at - (count - sample) * 1000 / kRate);
    }
    return by;
  }

  // Stretches of loud sound [first, end) in samples; dips shorter than 2 ms (the zero
  // crossings of a tone) do not split a stretch.
  std::vector<std::pair<int, int>> LoudStretches() const {
    std::vector<std::pair<int, int>> stretches;
    const int n = Samples();
    int quiet = 0;
    for (int i = 0; i < n; ++i) {
      if (std::abs(Data()[i]) > 4000) {
        if (stretches.empty() || quiet >= 44) stretches.push_back({i, i + 1});
        stretches.back().second = i + 1;
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    return stretches;
  }

 private:
  void Take() {
    heard_ += parec_.readAllStandardOutput();
    arrivals_.push_back({Samples(), static_cast<double>(clock_.elapsed())});
  }

  const QElapsedTimer& clock_;
  QProcess parec_;
  QByteArray heard_;
  std::vector<std::pair<int, double>> arrivals_;  // samples heard so far, and when
};

class WaveRealTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("CORVANE_PULSE_DIR");
    if (dir == nullptr || !std::filesystem::exists(std::string(dir) + "/pulse/native")) {
      CORVANE_REAL_TIER_UNAVAILABLE(
          "no PulseAudio daemon for this test: pulseaudio is not installed or did not start "
          "(scripts/lib/pulse.sh, run by `ctest -L real`)");
    }
    if (QMediaDevices::defaultAudioOutput().isNull() ||
        QMediaDevices::defaultAudioInput().isNull()) {
      CORVANE_REAL_TIER_UNAVAILABLE("the sound server offers no default input and output");
    }
    clock_.start();
  }
  // A PulseAudio client tool, or an empty string when it is not installed.
  static QString Tool(const char* name) { return QStandardPaths::findExecutable(name); }

  // Starts the sink's monitor; without parec the test cannot run.
  void StartMonitor() {
    if (Tool("parec").isEmpty()) CORVANE_REAL_TIER_UNAVAILABLE("parec is not installed");
    ASSERT_TRUE(monitor_.Start(Tool("parec"))) << "the monitor of the null sink delivers nothing";
  }
  // A player on its own stream that writes every block as it comes.
  std::unique_ptr<TdeAudioOut> MakePlayer(std::vector<qint64>& played_at) {
    auto player = std::make_unique<TdeAudioOut>(devices_);
    player->SetFormat(TdeWaveFormat::Pcm(1, 22050, 16));
    player->SetBufferCount(0);
    player->OnAudioPlayed = [&](TdeAudioComponent&, const std::uint8_t*, std::size_t) {
      played_at.push_back(clock_.elapsed());
    };
    return player;
  }
  // Plays `count` blocks of 1280 bytes of a loud 1 kHz tone at once.
  void PlayTone(TdeAudioOut& player, int count) {
    std::vector<std::uint8_t> block(1280);
    for (int i = 0; i < count; ++i) {
      tone_.Read(block);
      player.Play(block.data(), block.size());
    }
  }

  QtRuntime runtime_;
  QtWaveDevices devices_{runtime_};
  QElapsedTimer clock_;
  SinkMonitor monitor_{clock_};
  ToneSource tone_{kVoice, 1000, 0.5};
};

TEST_F(WaveRealTest, ATonePlayedThroughTheOutputIsHeardAtTheSinkAtItsOwnPace) {
  StartMonitor();
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<qint64> played_at;
  auto player = MakePlayer(played_at);
  player->Open();
  const qint64 start = clock_.elapsed();
  PlayTone(*player, 35);  // 1.016 s of tone, all written at once
  ASSERT_TRUE(RunLoopUntil([&] { return played_at.size() == 35; }, 5000)) << played_at.size();
  RunLoop(300);
  player->Close();
  monitor_.Stop();
  for (qint64& t : played_at) t -= start;
  const QByteArray& heard = monitor_.Heard();

  // Each block was reported once it had played, not when Qt took its bytes.
  EXPECT_GE(played_at.front(), 20);
  EXPECT_GE(played_at.back() - played_at.front(), 800) << "34 blocks of 29 ms after the first";

  // The tone arrived: count 20 ms windows (20 whole periods) that hold it.
  const auto* samples = reinterpret_cast<const std::int16_t*>(heard.constData());
  const int n = static_cast<int>(heard.size() / 2);
  int tone_windows = 0;
  for (int at = 0; at + 441 <= n; at += 441) {
    double energy = 0;
    for (int i = 0; i < 441; ++i) energy += double(samples[at + i]) * samples[at + i];
    const double rms = std::sqrt(energy / 441);
    if (rms > 8000 && ToneShare(samples + at, 441, 1000, 22050) > 0.8) ++tone_windows;
  }
  EXPECT_GE(tone_windows, 40) << "of about 50 windows of tone in " << n << " samples heard";
}

// A block on a stream that has just started, or that has played everything it had, is
// heard as soon as the sound system can play it, and is reported only once it has played.
TEST_F(WaveRealTest, OneBlockOnAFreshPlayerIsHeardPromptlyAndReportedOnlyOnceItHasPlayed) {
  StartMonitor();
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<qint64> played_at;
  auto player = MakePlayer(played_at);
  player->Open();
  const qint64 written_at = clock_.elapsed();
  PlayTone(*player, 1);
  ASSERT_TRUE(RunLoopUntil([&] { return played_at.size() == 1; }, 3000));
  RunLoop(300);
  player->Close();
  monitor_.Stop();

  const auto stretches = monitor_.LoudStretches();
  ASSERT_EQ(stretches.size(), 1u) << "the block is heard, in one piece";
  const auto [first, end] = stretches.front();
  EXPECT_GE(end - first, 1280 / 2 - 30) << "29 ms of tone";
  const double heard_at = monitor_.PlayedBy(first);
  EXPECT_LE(heard_at - written_at, 250) << "heard within about 200 ms of the write";
  EXPECT_GE(played_at.front() - written_at, 29) << "a block of 29 ms takes 29 ms to play";
  EXPECT_GE(played_at.front(), heard_at) << "reported before the sink played it";
}

TEST_F(WaveRealTest, AShortBurstAfterThePlayerRanDryIsHeardAtOnceAtItsOwnPace) {
  StartMonitor();
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<qint64> played_at;
  auto player = MakePlayer(played_at);
  player->Open();
  PlayTone(*player, 10);
  ASSERT_TRUE(RunLoopUntil([&] { return played_at.size() == 10; }, 3000));
  RunLoop(600);  // all of it has played; the player stays open
  const qint64 written_at = clock_.elapsed();
  PlayTone(*player, 3);  // fewer blocks than the sound server's prebuffer
  ASSERT_TRUE(RunLoopUntil([&] { return played_at.size() == 13; }, 3000));
  RunLoop(300);
  player->Close();
  monitor_.Stop();

  const auto stretches = monitor_.LoudStretches();
  ASSERT_EQ(stretches.size(), 2u) << "the first burst, then the short one, each in one piece";
  const auto [first, end] = stretches.back();
  EXPECT_GE(end - first, 3 * 1280 / 2 - 30) << "87 ms of tone";
  const double heard_at = monitor_.PlayedBy(first);
  EXPECT_LE(heard_at - written_at, 250) << "heard within about 200 ms of the write";
  // The three blocks are reported as they play: the last one 58 ms after the first, once
  // the sink has played the burst.
  EXPECT_GE(played_at[12] - played_at[10], 40);
  EXPECT_GE(played_at[10] - written_at, 29);
  EXPECT_GE(played_at[12], monitor_.PlayedBy(end - 1) - 30);
}

// Blocks already written keep playing while the program's loop is busy for longer than the
// sound server's own buffer: the tone is heard in one piece, without a gap of silence.
TEST_F(WaveRealTest, WrittenBlocksPlayOnWhileTheLoopIsBusy) {
  StartMonitor();
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<qint64> played_at;
  auto player = MakePlayer(played_at);
  player->Open();
  PlayTone(*player, 15);  // 435 ms of tone, all written at once
  RunLoop(60);            // the stream has started
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  ASSERT_TRUE(RunLoopUntil([&] { return played_at.size() == 15; }, 3000)) << played_at.size();
  RunLoop(300);
  player->Close();
  monitor_.Stop();

  const auto stretches = monitor_.LoudStretches();
  ASSERT_EQ(stretches.size(), 1u) << "the tone is heard in one piece";
  EXPECT_GE(stretches.front().second - stretches.front().first, 15 * 1280 / 2 - 30);
}

TEST_F(WaveRealTest, CaptureDeliversFull1280ByteBuffersAboutEvery29Ms) {
  // Feed a tone into the microphone's sink, so the buffers carry sound. The setup installs
  // pacat with the sound server: without it the content cannot be checked.
  ASSERT_FALSE(Tool("pacat").isEmpty()) << "pacat is not installed";
  QProcess feeder;
  feeder.start(Tool("pacat"), {"--playback", "--device=micfeed", "--rate=22050", "--channels=1",
                               "--format=s16le", "--latency-msec=20"});
  ASSERT_TRUE(feeder.waitForStarted(5000));
  ToneSource tone(kVoice, 500, 0.5);
  std::vector<std::uint8_t> seconds(44100 * 5);
  tone.Read(seconds);
  feeder.write(reinterpret_cast<const char*>(seconds.data()), static_cast<qint64>(seconds.size()));

  TdeAudioIn mic(devices_);
  mic.SetFormat(TdeWaveFormat::Pcm(1, 22050, 16));
  mic.SetBufferCount(32);
  mic.SetBufferSize(1280);
  mic.SetAutoAdjustBufferSize(false);
  QElapsedTimer clock;
  std::vector<qint64> times;
  std::vector<std::size_t> sizes;
  int loud = 0;
  int at_500_hz = 0;
  mic.OnAudioRecorded = [&](TdeAudioComponent&, const std::uint8_t* data, std::size_t size) {
    times.push_back(clock.elapsed());
    sizes.push_back(size);
    int peak = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
      peak = std::max(peak, std::abs(int(std::int16_t(data[i] | data[i + 1] << 8))));
    }
    if (peak > 8000) ++loud;
    // A 500 Hz tone crosses zero 1000 times a second: 29 times in 640 samples.
    int crossings = 0;
    for (std::size_t i = 2; i + 1 < size; i += 2) {
      const auto a = std::int16_t(data[i - 2] | data[i - 1] << 8);
      const auto b = std::int16_t(data[i] | data[i + 1] << 8);
      crossings += (a < 0) != (b < 0);
    }
    if (peak > 8000 && crossings >= 26 && crossings <= 32) ++at_500_hz;
  };
  clock.start();
  mic.Open();
  ASSERT_TRUE(RunLoopUntil([&] { return !times.empty(); }, 3000)) << "no buffer at all";
  const qint64 start = times.front();
  RunLoop(2000);
  mic.Close();
  feeder.kill();
  feeder.waitForFinished(5000);

  int in_window = 0;
  for (qint64 t : times) in_window += t > start && t <= start + 2000;
  EXPECT_GE(in_window, 55) << "2 s hold 69 buffers of 29 ms";
  EXPECT_LE(in_window, 80);
  for (std::size_t size : sizes) EXPECT_EQ(size, 1280u);
  EXPECT_GE(loud, 20) << "of " << times.size();
  EXPECT_GE(at_500_hz, 20) << "buffers that carry the fed tone, of " << times.size();
}

TEST_F(WaveRealTest, ThreePlayersAtOnceAreHeardAsTheirSum) {
  StartMonitor();
  if (IsSkipped() || HasFatalFailure()) return;

  const double tones[] = {440, 1000, 2300};
  std::vector<std::unique_ptr<TdeAudioOut>> players;
  int played = 0;
  for (double hz : tones) {
    auto player = std::make_unique<TdeAudioOut>(devices_);
    player->SetFormat(TdeWaveFormat::Pcm(1, 22050, 16));
    player->SetBufferCount(0);
    player->OnAudioPlayed = [&](TdeAudioComponent&, const std::uint8_t*, std::size_t) { ++played; };
    player->Open();
    ToneSource tone(kVoice, hz, 0.2);
    std::vector<std::uint8_t> block(1280);
    for (int i = 0; i < 35; ++i) {
      tone.Read(block);
      player->Play(block.data(), block.size());
    }
    players.push_back(std::move(player));
  }
  ASSERT_TRUE(RunLoopUntil([&] { return played == 3 * 35; }, 6000)) << played;
  RunLoop(300);
  for (auto& player : players) player->Close();
  monitor_.Stop();
  const QByteArray& heard = monitor_.Heard();

  // In the loudest stretch of what was heard, each tone holds about a third of the energy.
  const auto* samples = reinterpret_cast<const std::int16_t*>(heard.constData());
  const int n = static_cast<int>(heard.size() / 2);
  constexpr int kWindow = 2205;  // 100 ms
  ASSERT_GE(n, kWindow);
  int best = 0;
  double best_energy = -1;
  for (int at = 0; at + kWindow <= n; at += kWindow / 2) {
    double energy = 0;
    for (int i = 0; i < kWindow; ++i) energy += double(samples[at + i]) * samples[at + i];
    if (energy > best_energy) {
      best_energy = energy;
      best = at;
    }
  }
  for (double hz : tones) {
    const double share = ToneShare(samples + best, kWindow, hz, 22050);
    EXPECT_GT(share, 0.15) << hz << " Hz";
    EXPECT_LT(share, 0.6) << hz << " Hz";
  }
}

}  // namespace
}  // namespace corvane
