/*
 * Draws the panel's small icons in code with QPainter. Drawn runs a drawing function in a 16 x 16
 * logical square at three pixel scales and gathers the pixmaps into one QIcon, which picks the
 * closest size when it is painted. The path marks share arrow drawing and colours, and PathIcon
 * keeps one icon per path state in a function-local static array built on its first call.
 */
#include "shell/panel_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>
#include <functional>

namespace corvane {
namespace {

// Draws the same picture at 1x, 2x and 3x so the icon stays sharp on scaled desktops; the
// painter works in a 16 x 16 logical square.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
  QIcon icon;
  for (const int scale : {1, 2, 3}) {
    // Scaling the painter lets every picture use the same 16-unit coordinates: at scale 3 the
    // point 8,8 lands on pixel 24,24.
    QPixmap pixmap(16 * scale, 16 * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    draw(painter);
    // The painter must end before the pixmap is added, so the icon gets the finished picture.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

// An arrow along y from x0 to x1, its head at x1.
void Arrow(QPainter& p, double x0, double x1, double y) {
  p.drawLine(QPointF(x0, y), QPointF(x1, y));
  // The barbs point back against the arrow's direction: from 13.5 to 2.5, back is +3 and the barbs
  // open to the right.
  const double back = x1 > x0 ? -3 : 3;
  p.drawLine(QPointF(x1, y), QPointF(x1 + back, y - 2.5));
  p.drawLine(QPointF(x1, y), QPointF(x1 + back, y + 2.5));
}

QIcon DrawPath(PathState state) {
  return Drawn([state](QPainter& p) {
    const QColor green(0x3d, 0xdc, 0x84);
    const QColor dim(0x6a, 0x70, 0x76);
    QPen pen(green, 1.5, Qt::SolidLine, Qt::RoundCap);
    switch (state) {
      case PathState::Direct:
      case PathState::Lan: {
        // On the LAN the arrows stand higher, over a bar: the network both share.
        const double top = state == PathState::Lan ? 3 : 4.5;
        p.setPen(pen);
        Arrow(p, 2.5, 13.5, top);
        Arrow(p, 13.5, 2.5, top + 5);
        if (state == PathState::Lan) {
          pen.setWidthF(2);
          p.setPen(pen);
          p.drawLine(QPointF(2, 13.5), QPointF(14, 13.5));
        }
        break;
      }
      case PathState::OneWay:
        // One way: a yellow arrow out over a dim dotted line where the return arrow would be.
        pen.setColor(QColor(0xff, 0xd6, 0x0a));
        p.setPen(pen);
        Arrow(p, 2.5, 13.5, 5.5);
        pen.setColor(dim);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawLine(QPointF(2.5, 11), QPointF(13.5, 11));
        break;
      case PathState::None:
        pen.setColor(QColor(0xff, 0x3b, 0x30));
        pen.setWidthF(2);
        p.setPen(pen);
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
      case PathState::Waiting:
        p.setPen(Qt::NoPen);
        p.setBrush(dim);
        for (const double x : {4.0, 8.0, 12.0}) p.drawEllipse(QPointF(x, 8), 1.2, 1.2);
        break;
    }
  });
}

}  // namespace

QIcon PathIcon(PathState state) {
  // Drawn once per state: the member list paints a mark on every line it repaints.
  static const std::array<QIcon, 5> icons = {
      DrawPath(PathState::Waiting), DrawPath(PathState::Direct), DrawPath(PathState::Lan),
      DrawPath(PathState::OneWay), DrawPath(PathState::None)};
  return icons.at(static_cast<std::size_t>(state));
}

QIcon LockIcon() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(QColor(0xff, 0xd6, 0x0a), 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(5, 7.5);
    shackle.lineTo(5, 5);
    // The arc sweeps clockwise from the left side over the top, closing the shackle's rounded top
    // between its two legs.
    shackle.arcTo(5, 1.5, 6, 6.5, 180, -180);
    shackle.lineTo(11, 7.5);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd6, 0x0a));
    p.drawRoundedRect(QRectF(3, 7, 10, 8), 1.5, 1.5);
    // The keyhole is filled with the panel's background colour, so it reads as a hole in the lock
    // body.
    p.setBrush(QColor(0x15, 0x18, 0x1c));
    p.drawEllipse(QPointF(8, 10.5), 1.3, 1.3);
    p.drawRect(QRectF(7.5, 11, 1, 2.2));
  });
}

QIcon GreenDotIcon() {
  return Drawn([](QPainter& p) {
    // The gradient's centre sits a unit up and left of the dot's centre, which puts the bright
    // spot off-centre.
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
