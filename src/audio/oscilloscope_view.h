#pragma once

#include <QColor>
#include <QPen>
#include <QWidget>

#include "audio/audio_component.h"
#include "audio/audio_control_source.h"
#include "audio/audio_observer.h"
#include "audio/oscilloscope_trace.h"

namespace corvane {

// A level display: draws the last block of a level tap as a trace. It observes the tap and
// only marks itself changed after each block, so the audio path never allocates or waits for
// it; while a tap is attached, a frame timer (25 a second) asks Qt for a repaint when
// something changed, and the painting reads the tap's last samples. It forgets a tap that is
// destroyed first, and leaves the tap's observer list when it goes first.
class TdeOscilloscope : public QWidget {
 public:
  explicit TdeOscilloscope(QWidget* parent = nullptr);

  // nullptr: no tap. Does not repaint by itself.
  void SetAudioControlSource(TdeAudioControlSource* source);
  TdeAudioControlSource* AudioControlSource() const;

  // The trace's shape; each setter repaints.
  const OscilloscopeTrace& Trace() const { return trace_; }
  void SetLayout(TOscilloscopeLayout layout);
  // EOscilloscopeError "Invalid number of points." below 10, keeping the old value.
  void SetNumberOfPoints(int points);
  void SetOrientation(TOscilloscopeOrientation orientation);

  QColor Color() const { return color_; }
  void SetColor(QColor color);
  QPen PenLeft() const { return pen_left_; }
  void SetPenLeft(QPen pen);
  QPen PenRight() const { return pen_right_; }
  void SetPenRight(QPen pen);
  // Transparent: the background is not filled, so the parent shows through.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);

  QSize sizeHint() const override { return {97, 21}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // The display's own identity as an audio component, so that it can observe the tap.
  TdeAudioComponent self_;
  TdeAudioObserver observer_;
  OscilloscopeTrace trace_;
  QColor color_{0x33, 0x49, 0x95};
  QPen pen_left_{QColor(0x88, 0x9e, 0xe7), 1};
  QPen pen_right_{QColor(0xe7, 0x9e, 0x88), 1};
  bool transparent_ = false;
  // The frame timer, running while a tap is attached, and whether a block came since the
  // last repaint.
  int frame_timer_ = 0;
  bool changed_ = false;
};

}  // namespace corvane
