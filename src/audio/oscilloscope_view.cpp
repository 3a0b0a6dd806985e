#include "audio/oscilloscope_view.h"

#include <QPainter>
#include <QPolygon>
#include <QTimerEvent>

namespace corvane {
namespace {

// Milliseconds between two frames: smooth to the eye, and fewer repaints than blocks.
constexpr int kFrameInterval = 40;

}  // namespace

TdeOscilloscope::TdeOscilloscope(QWidget* parent)
    : QWidget(parent), observer_(self_, [this](IdeAudioSubject&, const std::uint8_t*, std::size_t) {
        changed_ = true;
      }) {}

void TdeOscilloscope::SetAudioControlSource(TdeAudioControlSource* source) {
  observer_.SetSource(source);
  if (source != nullptr && frame_timer_ == 0) {
    frame_timer_ = startTimer(kFrameInterval);
  } else if (source == nullptr && frame_timer_ != 0) {
    killTimer(frame_timer_);
    frame_timer_ = 0;
    changed_ = false;
  }
}

void TdeOscilloscope::timerEvent(QTimerEvent* event) {
  if (event->timerId() != frame_timer_) {
    QWidget::timerEvent(event);
    return;
  }
  if (!changed_) return;
  changed_ = false;
  update();
}

TdeAudioControlSource* TdeOscilloscope::AudioControlSource() const {
  // Only taps are ever set as the source.
  return static_cast<TdeAudioControlSource*>(observer_.Source());
}

void TdeOscilloscope::SetLayout(TOscilloscopeLayout layout) {
  trace_.SetLayout(layout);
  update();
}

void TdeOscilloscope::SetNumberOfPoints(int points) {
  trace_.SetNumberOfPoints(points);
  update();
}

void TdeOscilloscope::SetOrientation(TOscilloscopeOrientation orientation) {
  trace_.SetOrientation(orientation);
  update();
}

void TdeOscilloscope::SetColor(QColor color) {
  color_ = color;
  update();
}

void TdeOscilloscope::SetPenLeft(QPen pen) {
  pen_left_ = pen;
  update();
}

void TdeOscilloscope::SetPenRight(QPen pen) {
  pen_right_ = pen;
  update();
}

void TdeOscilloscope::SetTransparent(bool transparent) {
  transparent_ = transparent;
  update();
}

void TdeOscilloscope::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!transparent_) p.fillRect(rect(), color_);
  const TdeAudioControlSource* tap = AudioControlSource();
  if (tap == nullptr || tap->SampleCount() == 0) return;

  // At one device pixel per pixel the trace keeps to whole pixels, as its points do; on a
  // scaled screen smoothing makes the finer line look drawn rather than stepped.
  if (devicePixelRatioF() > 1.0) p.setRenderHint(QPainter::Antialiasing);
  for (const corvane::Trace& trace :
       trace_.Traces(tap->LeftSamples(), tap->RightSamples(), width(), height())) {
    p.setPen(trace.channel == TraceChannel::kLeft ? pen_left_ : pen_right_);
    QPolygon line(static_cast<qsizetype>(trace.points.size()));
    for (qsizetype i = 0; i < line.size(); ++i) {
      line[i] = QPoint(trace.points[static_cast<std::size_t>(i)].x,
                       trace.points[static_cast<std::size_t>(i)].y);
    }
    p.drawPolyline(line);
    // Thin lines leave out their final pixel; the trace ends on its last point.
    p.drawPoint(line.back());
  }
}

}  // namespace corvane
