#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/sound/clip_player.h"

namespace corvane {
namespace {

void RunLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool RunLoopUntil(const std::function<bool()>& done, int limit_ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limit_ms) RunLoop(10);
  return done();
}

// What the null sink "spk" plays, from its monitor at 22050 Hz mono 16-bit.
class SinkMonitor {
 public:
  static constexpr int kRate = 22050;

  SinkMonitor() {
    QObject::connect(&parec_, &QProcess::readyReadStandardOutput,
                     [this] { heard_ += parec_.readAllStandardOutput(); });
  }
  ~SinkMonitor() {
    parec_.terminate();
    parec_.waitForFinished(5000);
  }

  // Starts listening and waits until the monitor delivers (an idle null sink can take a
  // second or two to come up).
  bool Start(const QString& parec) {
    parec_.start(parec, {"--latency-msec=20", "--device=spk.monitor", "--rate=22050",
                         "--channels=1", "--format=s16le", "--raw"});
    if (!parec_.waitForStarted(5000)) return false;
    return RunLoopUntil([&] { return heard_.size() >= kRate; }, 5000);
  }
  void Clear() { heard_.clear(); }

  // Seconds from the first to the end of the last 5 ms window whose level is above about
  // -30 dBFS; 0 when nothing was that loud.
  double LoudSpan() const {
    constexpr int kWindow = kRate / 200;
    const auto* x = reinterpret_cast<const std::int16_t*>(heard_.constData());
    const int windows = static_cast<int>(heard_.size() / 2) / kWindow;
    int first = -1, last = -1;
    for (int w = 0; w < windows; ++w) {
      double energy = 0;
      for (int i = 0; i < kWindow; ++i) energy += double(x[w * kWindow + i]) * x[w * kWindow + i];
      if (std::sqrt(energy / kWindow) > 1000) {
        if (first < 0) first = w;
        last = w;
      }
    }
    return first < 0 ? 0 : double(last + 1 - first) * kWindow / kRate;
  }

 private:
  QProcess parec_;
  QByteArray heard_;
};

class ClipPlayerRealTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("CORVANE_PULSE_DIR");
    if (dir == nullptr || !std::filesystem::exists(std::string(dir) + "/pulse/native")) {
      GTEST_SKIP() << "no PulseAudio daemon for this test: pulseaudio is not installed or did "
                      "not start (scripts/lib/pulse.sh, run by `ctest -L real`)";
    }
    const QString parec = QStandardPaths::findExecutable("parec");
    if (parec.isEmpty()) GTEST_SKIP() << "parec is not installed";
    ASSERT_FALSE(QMediaDevices::defaultAudioOutput().isNull());
    ASSERT_TRUE(monitor_.Start(parec)) << "the monitor of the null sink delivers nothing";
  }

  SinkMonitor monitor_;
  ClipPlayer player_;
};

TEST_F(ClipPlayerRealTest, AClipIsHeardUntilItEndsOrTheNextOneStopsIt) {
  struct Play {
    int at_ms;
    int index;
  };
  struct Case {
    const char* name;
    std::vector<Play> plays;
    double min_span, max_span;  // seconds of sound heard at the sink
  };
  const Case cases[] = {
      {"click", {{0, 0}}, 0.025, 0.1},  // all of it: the start is not cut
      {"calc to its end", {{0, 3}}, 0.65, 0.8},
      {"click cuts calc", {{0, 3}, {150, 0}}, 0.1, 0.4},
      {"bye cuts calc", {{0, 3}, {100, 2}}, 0.35, 0.6},
      {"numbers outside the table", {{0, -1}, {0, 4}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monitor_.Clear();
    for (const Play& play : c.plays) {
      QTimer::singleShot(play.at_ms, [this, play] {
        QElapsedTimer call;
        call.start();
        player_.PlaySound(play.index);
        std::cout << "PlaySound(" << play.index << ") returned after " << call.nsecsElapsed() / 1e6
                  << " ms\n";
      });
    }
    RunLoop(1500);
    const double span = monitor_.LoudSpan();
    EXPECT_GE(span, c.min_span);
    EXPECT_LE(span, c.max_span);
  }
}

// A machine without a sound output: every clip is silently skipped and the loop runs on.
TEST(ClipPlayerNoOutputTest, PlayingWithoutASoundOutputDoesNothing) {
  ASSERT_TRUE(QMediaDevices::defaultAudioOutput().isNull()) << "this test needs no sound server";
  ClipPlayer player;
  for (int index : {0, 1, 2, 3, 4}) player.PlaySound(index);
  player.PlaySound(TSound::Click);
  RunLoop(300);
}

}  // namespace
}  // namespace corvane
