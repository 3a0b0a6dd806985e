#include "shell/led_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

namespace corvane {
namespace {

QColor WithAlpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

}  // namespace

LedWidget::LedWidget(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LedWidget::SetLit(bool lit) {
  if (lit == lit_) return;
  lit_ = lit;
  update();
}

void LedWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  const qreal side = std::min(area.width(), area.height());
  const QPointF centre = area.center();
  // The lens leaves room around it for the halo.
  const qreal lens = side * 0.34;
  const qreal bezel = side * 0.42;

  if (lit_) {
    QRadialGradient halo(centre, side / 2);
    halo.setColorAt(0.0, WithAlpha(colour_, 170));
    halo.setColorAt(0.55, WithAlpha(colour_, 80));
    halo.setColorAt(1.0, WithAlpha(colour_, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, side / 2, side / 2);
  }

  // A dark bezel ring that seats the lens in the panel.
  QRadialGradient ring(centre, bezel);
  ring.setColorAt(0.75, QColor(0x05, 0x06, 0x07));
  ring.setColorAt(1.0, QColor(0x3a, 0x3f, 0x45, lit_ ? 90 : 200));
  p.setPen(Qt::NoPen);
  p.setBrush(ring);
  p.drawEllipse(centre, bezel, bezel);

  // The lens: bright core fading to the full colour when lit, nearly black when off.
  const QPointF hot = centre - QPointF(lens * 0.3, lens * 0.3);
  QRadialGradient body(centre, lens, hot);
  if (lit_) {
    body.setColorAt(0.0, colour_.lighter(170));
    body.setColorAt(0.45, colour_);
    body.setColorAt(1.0, colour_.darker(140));
  } else {
    body.setColorAt(0.0, colour_.darker(600));
    body.setColorAt(1.0, colour_.darker(1600));
  }
  p.setBrush(body);
  p.drawEllipse(centre, lens, lens);

  // A small specular highlight makes the lens read as glass in both states.
  QRadialGradient shine(hot, lens * 0.55);
  shine.setColorAt(0.0, QColor(255, 255, 255, lit_ ? 170 : 70));
  shine.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setBrush(shine);
  p.drawEllipse(hot, lens * 0.55, lens * 0.55);
}

void LedWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) left_down_ = true;
  emit pressed();
}

void LedWidget::mouseReleaseEvent(QMouseEvent* event) {
  const bool left = event->button() == Qt::LeftButton && left_down_;
  if (event->button() == Qt::LeftButton) left_down_ = false;
  emit released();
  if (left && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace corvane
