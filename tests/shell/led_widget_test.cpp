/*
 * Qt Test cases for the lamp widget. Data-driven rows check that every mouse button emits pressed
 * and released, while clicked needs a left release inside. A pixel test compares the lamp's centre
 * when lit and when dark.
 */
#include <QSignalSpy>
#include <QtTest>

#include "shell/led_widget.h"

namespace corvane {

class LedWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void mouseButtons_data() {
    // Buttons are stored as int because the column is declared as int; mouseButtons casts them
    // back to Qt::MouseButton.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("release_inside");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left click") << int(Qt::LeftButton) << true << 1;
    QTest::newRow("left released outside") << int(Qt::LeftButton) << false << 0;
    QTest::newRow("right click") << int(Qt::RightButton) << true << 0;
    QTest::newRow("middle click") << int(Qt::MiddleButton) << true << 0;
  }
  // Every button presses and releases the lamp; only a left click inside clicks it.
  void mouseButtons() {
    QFETCH(int, button);
    QFETCH(bool, release_inside);
    QFETCH(int, clicks);
    LedWidget led(Qt::red);
    // At 14 by 14, (7, 7) is the centre of the lamp and (40, 7) lies well outside it.
    led.resize(14, 14);
    QSignalSpy pressed(&led, &LedWidget::pressed);
    QSignalSpy released(&led, &LedWidget::released);
    QSignalSpy clicked(&led, &LedWidget::clicked);
    const auto b = static_cast<Qt::MouseButton>(button);
    QTest::mousePress(&led, b, {}, QPoint(7, 7));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 0);
    // Released fires even when the release lands outside the widget; only clicked depends on where
    // it lands.
    QTest::mouseRelease(&led, b, {}, release_inside ? QPoint(7, 7) : QPoint(40, 7));
    QCOMPARE(released.count(), 1);
    QCOMPARE(clicked.count(), clicks);
  }

  void litAndDarkLampsLookDifferent() {
    // The colour is a strong red, so a red channel above 200 at the centre separates lit from
    // dark.
    LedWidget led(QColor(0xff, 0x3b, 0x30));
    led.resize(14, 14);
    const QImage dark = led.grab().toImage();
    led.SetLit(true);
    QVERIFY(led.Lit());
    const QImage lit = led.grab().toImage();
    // The lens centre: bright red when lit, close to black when dark.
    QVERIFY(lit.pixelColor(7, 7).red() > 200);
    QVERIFY(dark.pixelColor(7, 7).red() < 80);
  }
};

}  // namespace corvane

// QTEST_MAIN supplies main and the application object the widget needs.
QTEST_MAIN(corvane::LedWidgetTest)
#include "led_widget_test.moc"
