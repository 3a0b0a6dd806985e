#include "features/foot_switch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/sim_world.h"
#include "platform/serial/fake_serial_port.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

// A foot switch on one simulated host with a fake port; talk changes and error reports are
// recorded with their times.
class FootSwitchTest : public testing::Test {
 protected:
  FootSwitchTest() {
    switch_ = std::make_unique<TFootSwitch>(host_, port_, [this] { return port_name_; });
    switch_->OnTalk = [this](bool held) { talk_.emplace_back(host_.now(), held); };
    switch_->OnPortError = [this](const std::string& error) { errors_.push_back(error); };
  }

  void At(Millis t, std::function<void()> work) { host_.Schedule(t, std::move(work)); }
  void CtsAt(Millis t, std::optional<bool> cts) {
    At(t, [this, cts] { port_.SetCts(cts); });
  }

  SimWorld world_{11};
  SimHost& host_ = world_.AddHost("desk", "10.0.0.2");
  FakeSerialPort port_{host_};
  std::string port_name_ = "/dev/ttyFOOT0";
  std::vector<std::pair<Millis, bool>> talk_;
  std::vector<std::string> errors_;
  std::unique_ptr<TFootSwitch> switch_;
};

using Talk = std::vector<std::pair<Millis, bool>>;

TEST_F(FootSwitchTest, TalkFollowsCtsWithinAPollInterval) {
  switch_->Start();
  ASSERT_TRUE(port_.IsOpen());
  EXPECT_TRUE(port_.Dtr() && port_.Rts());  // the switch's supply
  CtsAt(105ms, true);
  CtsAt(503ms, false);
  CtsAt(1001ms, true);
  world_.RunFor(1500ms);
  EXPECT_EQ(talk_, (Talk{{120ms, true}, {520ms, false}, {1020ms, true}}));
  EXPECT_TRUE(errors_.empty());

  // Stopping lets go of talk and closes the port.
  switch_->Stop();
  EXPECT_EQ(talk_.back(), std::make_pair(host_.now(), false));
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_FALSE(switch_->Running());
}

TEST_F(FootSwitchTest, NoPortSetOpensNothing) {
  port_name_.clear();
  switch_->Start();
  world_.RunFor(5000ms);
  EXPECT_EQ(port_.OpenAttempts(), 0);
  EXPECT_FALSE(switch_->Running());
}

TEST_F(FootSwitchTest, PortThatCannotBeOpenedIsReportedOnceAndTriedAgainQuietly) {
  port_.SetRefusal(FakeSerialPort::Refusal::kNoSuchPort);
  port_.SetCts(true);
  switch_->Start();
  world_.RunFor(5000ms);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("/dev/ttyFOOT0"), std::string::npos) << errors_[0];
  EXPECT_EQ(port_.OpenAttempts(), 3);  // at 0, 2000 and 4000 ms
  EXPECT_TRUE(talk_.empty());

  // Plugged in: the next try opens it and CTS is read every 20 ms again.
  port_.SetRefusal(FakeSerialPort::Refusal::kNone);
  world_.RunFor(1500ms);
  EXPECT_EQ(talk_, (Talk{{6000ms, true}}));
  At(6510ms, [this] { port_.SetCts(false); });
  world_.RunFor(500ms);
  EXPECT_EQ(talk_.back(), std::make_pair(Millis(6520), false));
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(FootSwitchTest, UnreadableCtsReleasesTalkOnceAndReconnects) {
  switch_->Start();
  CtsAt(110ms, true);
  CtsAt(310ms, std::nullopt);  // unplugged while held
  world_.RunFor(1000ms);
  EXPECT_EQ(talk_, (Talk{{120ms, true}, {320ms, false}}));
  EXPECT_FALSE(port_.IsOpen());
  ASSERT_EQ(errors_.size(), 1u);

  CtsAt(1100ms, false);  // plugged in again, pedal up
  world_.RunFor(2000ms);
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_EQ(talk_.size(), 2u);
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(FootSwitchTest, AnotherPortReleasesTalkAndReportsAfresh) {
  port_.SetCts(true);
  switch_->Start();
  EXPECT_TRUE(switch_->Held());
  port_.SetRefusal(FakeSerialPort::Refusal::kBusy);
  port_name_ = "/dev/ttyFOOT1";
  switch_->Start();
  EXPECT_FALSE(switch_->Held());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("/dev/ttyFOOT1"), std::string::npos) << errors_[0];
  EXPECT_EQ(port_.Events().back().device, "/dev/ttyFOOT1");

  // The same name again changes nothing; an empty one stops the switch.
  switch_->Start();
  EXPECT_EQ(port_.OpenAttempts(), 2);
  port_name_.clear();
  switch_->Start();
  world_.RunFor(5000ms);
  EXPECT_EQ(port_.OpenAttempts(), 2);
}

}  // namespace
}  // namespace corvane
