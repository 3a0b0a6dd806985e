#include <QImage>
#include <QPointer>
#include <QtTest>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/audio_control_source.h"
#include "audio/audio_subject.h"
#include "audio/oscilloscope_view.h"

namespace corvane {
namespace {

// Delivers stereo blocks already in the tap's analysis format, so the tap keeps them as they
// are: left samples first of each pair.
class Feeder : public TdeAudioComponent {
 public:
  IdeAudioSubject* AsAudioSubject() override { return &subject; }
  void Feed(std::int16_t left, std::int16_t right, int frames) {
    // Little-endian 16-bit samples, left then right for each frame.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
      for (const std::int16_t sample : {left, right}) {
        const auto value = static_cast<std::uint16_t>(sample);
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
      }
    }
    subject.Notify(bytes.data(), bytes.size());
  }
  TdeWaveFormat format = TdeAudioControlSource::AnalysisFormat();
  TdeAudioSubject subject{*this, format};
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

const QColor kBackground(0, 0, 0);
const QColor kLeftPen(255, 255, 255);
const QColor kRightPen(255, 0, 0);

// The columns x of `row` painted in `colour`.
std::vector<int> ColumnsIn(const QImage& image, int row, QColor colour) {
  std::vector<int> columns;
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixelColor(x, row) == colour) columns.push_back(x);
  }
  return columns;
}

bool AllPixels(const QImage& image, QColor colour) {
  for (int y = 0; y < image.height(); ++y) {
    if (ColumnsIn(image, y, colour).size() != static_cast<std::size_t>(image.width())) {
      return false;
    }
  }
  return true;
}

}  // namespace

class OscilloscopeViewTest : public QObject {
  Q_OBJECT

 private:
  // The main window's level display: 97 x 21, the left channel over the whole control.
  std::unique_ptr<TdeOscilloscope> MakeView() {
    auto view = std::make_unique<TdeOscilloscope>();
    view->setFixedSize(97, 21);
    view->SetLayout(TOscilloscopeLayout::olLeftChannel);
    view->SetNumberOfPoints(300);
    view->SetColor(kBackground);
    view->SetPenLeft(QPen(kLeftPen, 1));
    view->SetPenRight(QPen(kRightPen, 1));
    return view;
  }

  QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

 private slots:
  void init() {
    tap_ = std::make_unique<TdeAudioControlSource>();
    tap_->SetAudioSource(&feeder_);
  }
  void cleanup() { tap_.reset(); }

  void drawsTheLeftChannelAcrossTheWholeWidth() {
    auto view = MakeView();
    view->SetAudioControlSource(tap_.get());
    // Half scale: h = 10, so the trace lies at 10 + round(16384 * 10 / 32768) = 15.
    feeder_.Feed(16384, -32768, 1280);
    const QImage image = Grab(*view);
    const std::vector<int> row = ColumnsIn(image, 15, kLeftPen);
    QCOMPARE(row.size(), std::size_t{97});
    QCOMPARE(row.front(), 0);
    QCOMPARE(row.back(), 96);
    for (int y = 0; y < 21; ++y) {
      if (y != 15) QVERIFY2(ColumnsIn(image, y, kLeftPen).empty(), qPrintable(QString::number(y)));
      QVERIFY(ColumnsIn(image, y, kRightPen).empty());
    }
  }

  void drawsOnlyTheBackgroundWithoutTapOrSamples() {
    auto view = MakeView();
    QVERIFY(AllPixels(Grab(*view), kBackground));  // no tap
    view->SetAudioControlSource(tap_.get());
    QVERIFY(AllPixels(Grab(*view), kBackground));  // a tap that has had no block
    feeder_.Feed(100, 100, 320);
    QVERIFY(!AllPixels(Grab(*view), kBackground));
    feeder_.Feed(100, 100, 0);  // an empty block leaves the tap without samples
    QCOMPARE(tap_->SampleCount(), 0);
    QVERIFY(AllPixels(Grab(*view), kBackground));
  }

  void aTransparentViewLeavesItsParentVisible() {
    QWidget parent;
    parent.setFixedSize(97, 21);
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    parent.setPalette(palette);
    auto view = MakeView();
    view->setParent(&parent);
    view->show();
    view->SetTransparent(true);
    view->SetAudioControlSource(tap_.get());
    feeder_.Feed(0, 0, 480);
    const QImage image = Grab(parent);
    QCOMPARE(ColumnsIn(image, 10, kLeftPen).size(), std::size_t{97});
    QCOMPARE(ColumnsIn(image, 0, QColor(0, 0, 255)).size(), std::size_t{97});
    view.release();  // owned by the parent now
  }

  // Blocks only ask for a repaint: the painting happens later, once for a burst of blocks.
  void blocksRepaintLaterNeverAtOnce() {
    auto view = MakeView();
    view->SetAudioControlSource(tap_.get());
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QCoreApplication::processEvents();
    PaintCounter counter;
    view->installEventFilter(&counter);
    for (int i = 0; i < 5; ++i) feeder_.Feed(1000, 1000, 320);
    QCOMPARE(counter.paints, 0);
    QTRY_VERIFY(counter.paints >= 1);
    QVERIFY(counter.paints < 5);
  }

  void eitherSideMayGoFirst() {
    {  // the tap goes first: the view forgets it and still paints
      auto view = MakeView();
      auto tap = std::make_unique<TdeAudioControlSource>();
      tap->SetAudioSource(&feeder_);
      view->SetAudioControlSource(tap.get());
      feeder_.Feed(1000, 1000, 100);
      tap.reset();
      QCOMPARE(view->AudioControlSource(), nullptr);
      QVERIFY(AllPixels(Grab(*view), kBackground));
    }
    {  // the view goes first: the tap delivers on to nobody
      auto view = MakeView();
      view->SetAudioControlSource(tap_.get());
      QCOMPARE(tap_->Subject().ObserverCount(), std::size_t{1});
      view.reset();
      QCOMPARE(tap_->Subject().ObserverCount(), std::size_t{0});
      feeder_.Feed(1000, 1000, 100);
    }
  }

 private:
  Feeder feeder_;
  std::unique_ptr<TdeAudioControlSource> tap_;
};

}  // namespace corvane

QTEST_MAIN(corvane::OscilloscopeViewTest)
#include "oscilloscope_view_test.moc"
