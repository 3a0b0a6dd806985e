// Whatever ends a client, the radio's lines are down afterwards and the foot switch's port is
// let go: the exit and close paths, a fatal end, and SIGTERM and SIGINT through the stop
// signal handler the programs install.
#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "platform/runtime/stop_signals.h"
#include "world/world_fixture.h"

namespace corvane {
namespace {

struct StopCase {
  std::string name;
  std::function<void(ClientCore&)> stop;
};

// Raises `signal` with the programs' handler installed (it closes the client, as
// corvane-headless does) and lets the Qt loop deliver it, for at most ten seconds.
void StopBySignal(ClientCore& core, int signal) {
  StopSignals stop_signals([&core](int) { core.Close(); });
  ASSERT_TRUE(stop_signals.Installed());
  ASSERT_EQ(raise(signal), 0);
  const QDeadlineTimer deadline(10000);
  while (!core.Terminated() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_TRUE(core.Terminated());
}

class StopLinesTest : public WorldTest, public testing::WithParamInterface<StopCase> {
 protected:
  StopLinesTest() { with_voice_ = true; }
};

TEST_P(StopLinesTest, LinesAreDownAfterTheStopPath) {
  WorldClient& c = AddClient("gateway", "203.0.113.20", nullptr, [](MemorySettingsStore& s) {
    SetFlag(s, "RadioLinkActive", true);
    s.PutInteger("Corvane", "RadioLinkChannel", 1);
    SetText(s, "RadioLinkPort", "/dev/ttyUSB3");
    SetText(s, "PttSwitchPort", "/dev/ttyUSB4");
  });
  world_.RunFor(500ms);
  c.core->RadioLink()->KeyRadio();
  ASSERT_TRUE(c.serial->LinesUp());
  ASSERT_TRUE(c.foot_switch->IsOpen());

  GetParam().stop(*c.core);
  EXPECT_FALSE(c.serial->Dtr());
  EXPECT_FALSE(c.serial->Rts());
  EXPECT_FALSE(c.serial->IsOpen());
  EXPECT_FALSE(c.foot_switch->IsOpen());
  EXPECT_FALSE(c.core->Views().leds.Lit("RadioMicLed"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, StopLinesTest,
    testing::Values(StopCase{"Exit", [](ClientCore& core) { core.Exit(); }},
                    StopCase{"Close", [](ClientCore& core) { core.Close(); }},
                    StopCase{"Fatal", [](ClientCore& core) { core.Terminate(1); }},
                    StopCase{"SIGTERM", [](ClientCore& core) { StopBySignal(core, SIGTERM); }},
                    StopCase{"SIGINT", [](ClientCore& core) { StopBySignal(core, SIGINT); }}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

}  // namespace
}  // namespace corvane
