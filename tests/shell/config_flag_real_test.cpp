// The configuration dialog's flag preview against the built corvane-server with its flag
// service on loopback: the right flag comes, and a server that never answers leaves the
// preview empty after the time-out while the event loop, which carries the voice, runs on.
#include <signal.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <chrono>

#include "server/flag_server.h"
#include "shell/config_dialog.h"
#include "shell/desktop_notices.h"
#include "shell/desktop_shell.h"
#include "shell/flag_fetcher.h"
#include "shell/main_window.h"
#include "support/loop_gaps.h"
#include "world/world_fixture.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

class ConfigFlagRealTest : public WorldTest {
 protected:
  ConfigFlagRealTest() { StartServer(); }

  // Opens the dialog of a client whose flags come from `fetcher` and picks `country`.
  void Pick(FlagFetcher& fetcher, const QString& country) {
    WorldClient& a = AddClient("alice" + std::to_string(clients_.size()),
                               "203.0.113." + std::to_string(clients_.size() + 5));
    shell_ = std::make_unique<DesktopShell>(*a.core, notices_, false, &fetcher);
    shell_->CoreStarted();
    QTest::mouseClick(shell_->Main().Control("BtnConfig"), Qt::LeftButton);
    ASSERT_TRUE(shell_->Config().isVisible());
    auto* box = dynamic_cast<QComboBox*>(shell_->Config().Control("cbCountry"));
    ASSERT_NE(box, nullptr);
    box->setEditText(country);
  }
  const QLabel& Preview() const {
    return *dynamic_cast<QLabel*>(shell_->Config().Control("FlagImage"));
  }

  DesktopNotices notices_;
  std::unique_ptr<DesktopShell> shell_;
};

TEST_F(ConfigFlagRealTest, ThePreviewShowsTheFlagTheServerServes) {
  FlagServer server;
  FlagFetcher fetcher(server.Base());
  Pick(fetcher, QStringLiteral("United States"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Preview().pixmap().isNull(); }, 5000));
  const QImage shown = Preview().pixmap().toImage();
  const QImage shipped(QStringLiteral(CORVANE_FLAGS_DIR "/United States.jpg"));
  ASSERT_FALSE(shipped.isNull());
  EXPECT_EQ(shown.size(), shipped.size());
  // The stripes and the canton of that flag, not another's.
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
            shipped.convertToFormat(QImage::Format_RGB32));
}

TEST_F(ConfigFlagRealTest, AServerThatNeverAnswersLeavesThePreviewEmptyWithoutStallingTheLoop) {
  FlagServer server;
  server.process().Signal(SIGSTOP);  // it takes connections and never answers
  FlagFetcher fetcher(server.Base(), 800ms);
  // Whether anything on the loop that carries the voice waited for the download.
  test_support::LoopGaps gaps;
  Pick(fetcher, QStringLiteral("United States"));
  QTest::qWait(2500);  // the half-second flag delay, the time-out, and more
  EXPECT_TRUE(Preview().pixmap().isNull());
  EXPECT_LT(gaps.Longest(), 600);  // a wait for the download would stall it 800 ms
  server.process().Signal(SIGCONT);
}

}  // namespace
}  // namespace corvane
