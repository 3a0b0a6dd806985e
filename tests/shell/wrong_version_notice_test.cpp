/*
 * Qt tests for the TF_WrongVersion notice: its callback must report a close exactly once however
 * the window is closed, a repeated ShowNotice must keep one open notice of 500 by 277, and its
 * labels must carry the update message and the site address.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <functional>

#include "shell/wrong_version_notice.h"

namespace corvane {

class WrongVersionNoticeTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives an index into the close actions of the test below: 0 clicks the button, 1 calls
  // close(), 2 presses Escape.
  void closingByAnyMeansReportsOnce_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("Close button") << 0;
    QTest::newRow("window closed") << 1;
    QTest::newRow("Escape") << 2;
  }
  void closingByAnyMeansReportsOnce() {
    QFETCH(int, how);
    int closed = 0;
    TF_WrongVersion notice([&closed] { ++closed; });
    notice.ShowNotice();
    notice.ShowNotice();  // a second notice while open changes nothing
    QVERIFY(notice.isVisible());
    QCOMPARE(notice.size(), QSize(500, 277));
    QCOMPARE(closed, 0);
    // The first action clicks the first QPushButton that findChild returns.
    const std::function<void()> close[] = {
        [&] { QTest::mouseClick(notice.findChild<QPushButton*>(), Qt::LeftButton); },
        [&] { notice.close(); },
        [&] { QTest::keyClick(&notice, Qt::Key_Escape); },
    };
    close[how]();
    QVERIFY(notice.isHidden());
    QCOMPARE(closed, 1);
    // A second close must not call the callback again.
    notice.close();  // already closed: nothing more to report
    QCOMPARE(closed, 1);
  }

  void showsTheUpdateMessageAndTheSite() {
    TF_WrongVersion notice([] {});
    QCOMPARE(notice.windowTitle(), QStringLiteral("Wrong Version"));
    QStringList texts;
    // Joining every label's text with '|' lets each expected text be found whichever label holds
    // it.
    for (const QLabel* label : notice.findChildren<QLabel*>()) texts << label->text();
    const QString all = texts.join(u'|');
    QVERIFY(all.contains(
        "YOU NEED TO UPDATE YOUR SOFTWARE\n\nThere is a new version of this software available "
        "for a free download."));
    QVERIFY(all.contains("https://www.corvane.net/"));
  }
};

}  // namespace corvane

QTEST_MAIN(corvane::WrongVersionNoticeTest)
#include "wrong_version_notice_test.moc"
