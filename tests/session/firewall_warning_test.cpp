/*
 * A data-driven Qt Test for the TF_Symmetric dialog. It checks the title and that the close-button
 * hint is absent. For six rows, ticked or not times button, close() or Escape, the callback must
 * receive the check box state exactly once.
 */
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <vector>

#include "session/firewall_warning.h"

namespace corvane {

class FirewallWarningTest : public QObject {
  Q_OBJECT

 private slots:
  void closingReportsTheCheckBoxOnce_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("how");
    for (const bool ticked : {true, false}) {
      const char* mark = ticked ? "ticked, " : "unticked, ";
      QTest::addRow("%sclose button", mark) << ticked << 0;
      QTest::addRow("%swindow closed", mark) << ticked << 1;
      QTest::addRow("%sEscape", mark) << ticked << 2;
    }
  }
  void closingReportsTheCheckBoxOnce() {
    QFETCH(bool, ticked);
    QFETCH(int, how);
    std::vector<bool> reports;
    TF_Symmetric warning([&reports](bool dont_show) { reports.push_back(dont_show); });
    warning.show();
    QCOMPARE(warning.windowTitle(), QStringLiteral("Firewall warning"));
    QVERIFY(!(warning.windowFlags() & Qt::WindowCloseButtonHint));
    // A click toggles the box, which starts unticked, as the next check proves.
    if (ticked) QTest::mouseClick(warning.CheckBox1(), Qt::LeftButton);
    QCOMPARE(warning.CheckBox1()->isChecked(), ticked);
    const std::function<void()> close[] = {
        [&] { QTest::mouseClick(warning.findChild<QPushButton*>(), Qt::LeftButton); },
        [&] { warning.close(); },
        [&] { QTest::keyClick(&warning, Qt::Key_Escape); },
    };
    // `how` picks the closing path: 0 is the button, 1 is close(), 2 is Escape.
    close[how]();
    QVERIFY(warning.isHidden());
    QCOMPARE(reports, std::vector<bool>{ticked});
  }
};

}  // namespace corvane

QTEST_MAIN(corvane::FirewallWarningTest)
#include "firewall_warning_test.moc"
