/*
 * Checks the application icon with Qt Test's data-driven slots: the _data slot lists six square
 * sizes, and the test slot, run once per row, asks the icon for that exact size, renders it at
 * scale 1.0 and samples two pixels.
 */
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtTest>

#include "shell/app_icon.h"

namespace corvane {

// The icon carries each rendered size, and each shows the green mark on the dark panel.
class AppIconTest : public QObject {
  Q_OBJECT

 private slots:
  void EverySizeIsTheMarkOnThePanel_data() {
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64, 128, 256}) QTest::addRow("%d", size) << size;
  }
  void EverySizeIsTheMarkOnThePanel() {
    QFETCH(int, size);
    const QIcon icon = AppIcon();
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    const QColor centre = image.pixelColor(size / 2, size / 2);
    QVERIFY2(centre.green() > 180 && centre.red() < 120, qPrintable(centre.name()));
    // size / 8 lands near the top of the centre column, for example row 2 at 16 pixels or row 32
    // at 256, where the dark panel rather than the mark has to show.
    const QColor panel = image.pixelColor(size / 2, size / 8);
    QVERIFY2(panel.lightness() < 60, qPrintable(panel.name()));
  }
};

}  // namespace corvane

QTEST_MAIN(corvane::AppIconTest)
#include "app_icon_test.moc"
