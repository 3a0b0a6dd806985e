#include "shell/panel_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace corvane {
namespace {

// Draws the same picture at 1x, 2x and 3x so the icon stays sharp on scaled desktops; the
// painter works in a 16 x 16 logical square.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
  QIcon icon;
  for (const int scale : {1, 2, 3}) {
    QPixmap pixmap(16 * scale, 16 * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    draw(painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

QIcon LockIcon() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(QColor(0xff, 0xd6, 0x0a), 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(5, 7.5);
    shackle.lineTo(5, 5);
    shackle.arcTo(5, 1.5, 6, 6.5, 180, -180);
    shackle.lineTo(11, 7.5);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd6, 0x0a));
    p.drawRoundedRect(QRectF(3, 7, 10, 8), 1.5, 1.5);
    p.setBrush(QColor(0x15, 0x18, 0x1c));
    p.drawEllipse(QPointF(8, 10.5), 1.3, 1.3);
    p.drawRect(QRectF(7.5, 11, 1, 2.2));
  });
}

QIcon GreenDotIcon() {
  return Drawn([](QPainter& p) {
    QRadialGradient glow(QPointF(7, 7), 6);
    glow.setColorAt(0, QColor(0xa8, 0xff, 0xc8));
    glow.setColorAt(0.6, QColor(0x3d, 0xdc, 0x84));
    glow.setColorAt(1, QColor(0x1e, 0x8a, 0x4c));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(8, 8), 5, 5);
  });
}

QIcon ProhibitedIcon() {
  return Drawn([](QPainter& p) {
    const QColor red(0xff, 0x3b, 0x30);
    p.setPen(QPen(red, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 5.6, 5.6);
    p.drawLine(QPointF(4.2, 4.2), QPointF(11.8, 11.8));
  });
}

}  // namespace corvane
