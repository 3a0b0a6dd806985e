#include "features/radio_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "features/radio_gate.h"
#include "platform/runtime/sim_world.h"
#include "platform/serial/fake_serial_port.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;
using Span = SerialKeyedSpan;

// Keying times of a voice stream: one datagram every `step` from `from` to `to` inclusive.
std::vector<Millis> Stream(Millis from, Millis to, Millis step = 30ms) {
  std::vector<Millis> times;
  for (Millis t = from; t <= to; t += step) times.push_back(t);
  return times;
}

std::vector<Millis> Concat(std::vector<Millis> a, const std::vector<Millis>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A radio link on one simulated host with a fake port; the LED and the error reports are
// recorded with their times.
class RadioLinkTest : public testing::Test {
 protected:
  RadioLinkTest() {
    link_ = std::make_unique<TRadioLink>(
        host_, port_, [this] { return transmitting_; }, [this] { return port_name_; });
    link_->OnMicLed = [this](bool lit) { led_.emplace_back(host_.now(), lit); };
    link_->OnPortError = [this](const std::string& error) { errors_.push_back(error); };
  }

  // Schedules a KeyRadio on the host's loop at each of these virtual times.
  void KeyAt(const std::vector<Millis>& times) {
    for (Millis t : times) host_.Schedule(t, [this] { link_->KeyRadio(); });
  }
  void At(Millis t, std::function<void()> work) { host_.Schedule(t, std::move(work)); }

  // The spans in which the LED was lit, in the shape of the port's keyed spans.
  std::vector<Span> LedSpans() const {
    std::vector<Span> spans;
    for (const auto& [at, lit] : led_) {
      if (lit) spans.push_back({at, std::nullopt});
      if (!lit) spans.back().to = at;
    }
    return spans;
  }

  SimWorld world_{7};
  SimHost& host_ = world_.AddHost("gateway", "10.0.0.1");
  FakeSerialPort port_{host_};
  bool transmitting_ = false;
  std::string port_name_ = "/dev/ttyFAKE0";
  std::vector<std::pair<Millis, bool>> led_;
  std::vector<std::string> errors_;
  std::unique_ptr<TRadioLink> link_;
};

struct StreamCase {
  std::string name;
  std::vector<Millis> keys;
  std::vector<Span> spans;
};

class RadioLinkStreamTest : public RadioLinkTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(RadioLinkStreamTest, KeysFromFirstDatagramUntil1000msAfterLast) {
  const StreamCase& c = GetParam();
  KeyAt(c.keys);
  world_.RunFor(c.keys.back() + 3000ms);
  EXPECT_EQ(port_.KeyedSpans(), c.spans);
  EXPECT_EQ(LedSpans(), c.spans);
  EXPECT_FALSE(link_->PTTTimer1().Enabled());
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(port_.Events().front().device, "/dev/ttyFAKE0");
}

INSTANTIATE_TEST_SUITE_P(
    Streams, RadioLinkStreamTest,
    testing::Values(StreamCase{"OneDatagram", {500ms}, {{500ms, 1500ms}}},
                    StreamCase{"Every30ms", Stream(0ms, 990ms), {{0ms, 1990ms}}},
                    StreamCase{"Gap900msKeepsItKeyed",
                               Concat(Stream(0ms, 300ms), Stream(1200ms, 1500ms)),
                               {{0ms, 2500ms}}},
                    StreamCase{"Gap1100msReleasesAndKeysAgain",
                               Concat(Stream(0ms, 300ms), Stream(1400ms, 1700ms)),
                               {{0ms, 1300ms}, {1400ms, 2700ms}}}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

TEST_F(RadioLinkTest, NoKeyingWhileThisClientTransmits) {
  transmitting_ = true;
  KeyAt(Stream(0ms, 600ms));
  world_.RunFor(2000ms);
  EXPECT_TRUE(port_.Events().empty());
  EXPECT_TRUE(led_.empty());
  EXPECT_FALSE(link_->PTTTimer1().Enabled());
}

TEST_F(RadioLinkTest, KeyedLinkIsReleasedAfterLastKeyingOnceTransmittingStarts) {
  KeyAt(Stream(0ms, 3990ms));
  At(195ms, [this] { transmitting_ = true; });
  At(2505ms, [this] { transmitting_ = false; });
  world_.RunFor(6000ms);
  // The last keying before transmitting began was at 180 ms; the first after it, 2520 ms.
  EXPECT_EQ(port_.KeyedSpans(), (std::vector<Span>{{0ms, 1180ms}, {2520ms, 4990ms}}));
  EXPECT_EQ(LedSpans(), port_.KeyedSpans());
}

TEST_F(RadioLinkTest, PortFailureLeavesLedDarkTimerStoppedReportsOnceAndRetries) {
  port_.SetRefusal(FakeSerialPort::Refusal::kNoSuchPort);
  KeyAt(Stream(0ms, 90ms));
  world_.RunFor(2000ms);
  EXPECT_TRUE(led_.empty());
  EXPECT_FALSE(link_->PTTTimer1().Enabled());
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(port_.OpenAttempts(), 4);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("/dev/ttyFAKE0"), std::string::npos) << errors_[0];
  EXPECT_EQ(link_->PortError(), errors_[0]);

  // The port comes back: the next keying opens it and the link runs as usual.
  port_.SetRefusal(FakeSerialPort::Refusal::kNone);
  KeyAt({2100ms});
  world_.RunFor(2000ms);
  EXPECT_EQ(port_.KeyedSpans(), (std::vector<Span>{{2100ms, 3100ms}}));
  EXPECT_EQ(LedSpans(), port_.KeyedSpans());
  EXPECT_TRUE(link_->PortError().empty());
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(RadioLinkTest, LedShowsTheLinesAsThePortReportsThem) {
  // The port opens but its lines stay down: nothing is keyed, and the LED must not say so.
  port_.SetRefusal(FakeSerialPort::Refusal::kLines);
  KeyAt(Stream(0ms, 300ms));
  world_.RunFor(500ms);
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_FALSE(link_->MicLedLit());
  world_.RunFor(2000ms);
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_TRUE(led_.empty());
  EXPECT_TRUE(port_.KeyedSpans().empty());
}

TEST_F(RadioLinkTest, NewFailureRunIsReportedAgain) {
  port_.SetRefusal(FakeSerialPort::Refusal::kBusy);
  KeyAt({0ms, 30ms});
  // Another port is set while the failure lasts: the next open uses it and reports anew.
  At(45ms, [this] { port_name_ = "/dev/ttyFAKE1"; });
  KeyAt({60ms, 90ms});
  // A success ends the run; the next failure is reported again.
  At(100ms, [this] { port_.SetRefusal(FakeSerialPort::Refusal::kNone); });
  KeyAt({120ms});
  At(1500ms, [this] { port_.SetRefusal(FakeSerialPort::Refusal::kBusy); });
  KeyAt({1600ms, 1630ms});
  world_.RunFor(2000ms);

  ASSERT_EQ(errors_.size(), 3u);
  EXPECT_NE(errors_[0].find("/dev/ttyFAKE0"), std::string::npos);
  EXPECT_NE(errors_[1].find("/dev/ttyFAKE1"), std::string::npos);
  EXPECT_EQ(port_.OpenAttempts(), 7);
  EXPECT_EQ(port_.KeyedSpans(), (std::vector<Span>{{120ms, 1120ms}}));
}

TEST_F(RadioLinkTest, DestroyingTheLinkClosesThePort) {
  KeyAt({0ms});
  world_.RunFor(500ms);
  ASSERT_TRUE(port_.IsOpen());
  link_.reset();
  world_.RunFor(2000ms);
  EXPECT_EQ(port_.KeyedSpans(), (std::vector<Span>{{0ms, 500ms}}));
  EXPECT_EQ(port_.Events().back().kind, SerialEvent::kClose);
  EXPECT_EQ(led_.size(), 1u);  // no callback from the destructor
}

// Time-out cases: the limit in seconds (0: none; empty: the link's default) and the keyed
// spans a voice stream gives.
struct TimeOutCase {
  std::string name;
  std::optional<int> limit_seconds;
  std::vector<Millis> keys;
  std::vector<Span> spans;
  int time_outs;
};

class RadioLinkTimeOutTest : public RadioLinkTest,
                             public testing::WithParamInterface<TimeOutCase> {};

TEST_P(RadioLinkTimeOutTest, LinesDropAtTheLimitAndComeBackOnlyAfterAPause) {
  const TimeOutCase& c = GetParam();
  if (c.limit_seconds) link_->SetTimeLimit([&c] { return Millis(*c.limit_seconds * 1000); });
  int time_outs = 0;
  link_->OnTimeOut = [&] {
    ++time_outs;
    EXPECT_FALSE(port_.IsOpen());
    EXPECT_FALSE(link_->MicLedLit());
  };
  KeyAt(c.keys);
  world_.RunFor(c.keys.back() + 3000ms);
  EXPECT_EQ(port_.KeyedSpans(), c.spans);
  EXPECT_EQ(LedSpans(), c.spans);
  EXPECT_EQ(time_outs, c.time_outs);
  EXPECT_FALSE(link_->TimedOut());
  EXPECT_FALSE(port_.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, RadioLinkTimeOutTest,
    testing::Values(
        // Keyed for 4990 ms (the last datagram at 3990 ms plus the release delay): no time-out.
        TimeOutCase{"JustUnderTheLimit", 5, Stream(0ms, 3990ms), {{0ms, 4990ms}}, 0},
        TimeOutCase{"FiresAtTheLimit", 5, Stream(0ms, 8010ms), {{0ms, 5000ms}}, 1},
        TimeOutCase{"ZeroIsNoLimit", 0, Stream(0ms, 400000ms, 300ms), {{0ms, 400900ms}}, 0},
        TimeOutCase{
            "DefaultLimitIs180s", std::nullopt, Stream(0ms, 200000ms, 300ms), {{0ms, 180000ms}}, 1},
        // Gaps under the release delay do not end a time-out; the 1200 ms gap does.
        TimeOutCase{
            "ResumesOnlyAfterAPause",
            2,
            Concat(Concat(Stream(0ms, 3000ms), Stream(3900ms, 4500ms)), Stream(5700ms, 6000ms)),
            {{0ms, 2000ms}, {5700ms, 7000ms}},
            1},
        // A fresh stretch after a pause gets the whole limit again.
        TimeOutCase{"EachStretchHasItsOwnLimit",
                    2,
                    Concat(Stream(0ms, 900ms), Stream(2600ms, 5000ms)),
                    {{0ms, 1900ms}, {2600ms, 4600ms}},
                    1}),
    [](const testing::TestParamInfo<TimeOutCase>& info) { return info.param.name; });

TEST_F(RadioLinkTest, TheLimitIsReadWhenTheLinesRise) {
  Millis limit = 10000ms;
  link_->SetTimeLimit([&] { return limit; });
  KeyAt(Stream(0ms, 1500ms));
  At(1000ms, [&] { limit = 1000ms; });  // too late for this stretch
  KeyAt(Stream(3000ms, 5000ms));
  world_.RunFor(8000ms);
  EXPECT_EQ(port_.KeyedSpans(), (std::vector<Span>{{0ms, 2500ms}, {3000ms, 4000ms}}));
}

struct GateCase {
  bool active;
  std::int32_t link_channel;
  std::int32_t current_channel;
  bool keys;
};

TEST(RadioGateTest, KeysOnlyForTheLinkChannelWhileOn) {
  const GateCase cases[] = {
      {true, 7, 7, true},  {false, 7, 7, false},  {true, 7, 8, false},    {true, 0, 0, false},
      {true, 0, 7, false}, {true, -1, -1, false}, {true, 999, 999, true},
  };
  for (const GateCase& c : cases) {
    EXPECT_EQ(VoiceKeysRadio(c.active, c.link_channel, c.current_channel), c.keys)
        << c.active << " " << c.link_channel << " " << c.current_channel;
  }
}

}  // namespace
}  // namespace corvane
