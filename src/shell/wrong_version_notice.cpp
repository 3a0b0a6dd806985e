/*
 * Builds a fixed-size notice dialog whose label, link and button sit in a layout pushed right of
 * an emblem painted directly in paintEvent. ShowNotice opens it without blocking and centres it,
 * and done() calls the close callback only when the dialog was visible, so closing an already
 * hidden notice reports nothing. The panel, glow, rings, lamp and arrow are drawn on every repaint
 * from fixed coordinates fitted to the 500 x 277 size.
 */
#include "shell/wrong_version_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>

#include "shell/centre_on_screen.h"
#include "shell/dialog_parts.h"
#include "shell/theme.h"

namespace corvane {

TF_WrongVersion::TF_WrongVersion(std::function<void()> on_closed, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      on_closed_(std::move(on_closed)) {
  setWindowTitle(QStringLiteral("Wrong Version"));
  // The emblem in paintEvent uses fixed, unscaled coordinates, so the window size must stay fixed
  // with it.
  setFixedSize(500, 277);

  // Qt shows "\r\n" as a line break only without the carriage return.
  auto* message = new QLabel(
      QString::fromLatin1(kMessage).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont big = message->font();
  // The message is 15 percent larger than the label's default font, e.g. 9 points become 10.35.
  big.setPointSizeF(big.pointSizeF() * 1.15);
  message->setFont(big);
  // The transparent background lets the painted panel show through the label.
  message->setStyleSheet(QStringLiteral("color: #e8ecef; background: transparent;"));

  auto* link = MakeLinkLabel(QStringLiteral("<a href=\"%1\" style=\"color:%2\">%1</a>")
                                 .arg(QString::fromLatin1(kSiteAddress), theme::Readout().name()),
                             this);
  auto* close = MakeCloseButton(*this);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(link);
  bottom->addStretch();
  bottom->addWidget(close);

  // The text sits right of the painted emblem.
  auto* layout = new QVBoxLayout(this);
  // The 180-pixel left margin clears the emblem, whose glow reaches x = 88 + 80 = 168.
  layout->setContentsMargins(180, 44, 24, 20);
  layout->addWidget(message);
  layout->addStretch();
  layout->addLayout(bottom);
}

void TF_WrongVersion::ShowNotice() {
  if (isVisible()) return;
  show();
  CentreOnScreen(*this);
}

void TF_WrongVersion::done(int result) {
  // Visibility is read before QDialog::done hides the dialog; a done() on a hidden notice
  // therefore calls no callback.
  const bool was_open = isVisible();
  QDialog::done(result);
  if (was_open && on_closed_) on_closed_();
}

void TF_WrongVersion::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();

  // A dark panel, lighter at the top, with a band of green light along the bottom edge.
  QLinearGradient panel(area.topLeft(), area.bottomLeft());
  panel.setColorAt(0.0, QColor(0x26, 0x2b, 0x31));
  panel.setColorAt(1.0, theme::Panel());
  p.fillRect(area, panel);
  // The band gradient spans the last 4 pixels, from transparent to alpha 120 at the bottom edge.
  QLinearGradient band(area.bottomLeft() - QPointF(0, 4), area.bottomLeft());
  band.setColorAt(0.0, QColor(0x3d, 0xdc, 0x84, 0));
  band.setColorAt(1.0, QColor(0x3d, 0xdc, 0x84, 120));
  p.fillRect(QRectF(0, area.height() - 4, area.width(), 4), band);

  // The emblem: a glowing lamp sending out rings of radio waves, and an upward arrow.
  const QPointF centre(88, 112);
  QRadialGradient glow(centre, 80);
  glow.setColorAt(0.0, QColor(0x3d, 0xdc, 0x84, 70));
  glow.setColorAt(1.0, QColor(0x3d, 0xdc, 0x84, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(centre, 80, 80);
  for (int ring = 1; ring <= 3; ++ring) {
    // Ring radii are 34, 50 and 66 pixels with alpha 150, 100 and 50, so the outer rings fade.
    const qreal r = 18.0 + ring * 16.0;
    p.setPen(QPen(QColor(0x3d, 0xdc, 0x84, 200 - ring * 50), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree: each ring draws two opposite 110-degree arcs, 35 to
    // 145 and 215 to 325 degrees, leaving gaps at left and right.
    p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 35 * 16, 110 * 16);
    p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 215 * 16, 110 * 16);
  }
  // The focal point 4 pixels up and left of centre moves the brightest spot off centre.
  QRadialGradient lamp(centre, 14, centre - QPointF(4, 4));
  lamp.setColorAt(0.0, theme::Readout().lighter(170));
  lamp.setColorAt(0.6, theme::Readout());
  lamp.setColorAt(1.0, theme::Readout().darker(150));
  p.setPen(Qt::NoPen);
  p.setBrush(lamp);
  p.drawEllipse(centre, 14, 14);

  QPainterPath arrow;
  // The tip at y = 188 lies below the lamp; the head is 40 pixels wide, the shaft 16 wide, ending
  // at y = 234.
  const QPointF tip(88, 188);
  arrow.moveTo(tip);
  arrow.lineTo(tip + QPointF(20, 20));
  arrow.lineTo(tip + QPointF(8, 20));
  arrow.lineTo(tip + QPointF(8, 46));
  arrow.lineTo(tip + QPointF(-8, 46));
  arrow.lineTo(tip + QPointF(-8, 20));
  arrow.lineTo(tip + QPointF(-20, 20));
  arrow.closeSubpath();
  p.setBrush(QColor(0xff, 0xd6, 0x0a));
  p.drawPath(arrow);
}

}  // namespace corvane
