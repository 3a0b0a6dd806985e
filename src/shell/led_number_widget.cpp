#include "shell/led_number_widget.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <utility>

#include "shell/theme.h"

namespace corvane {
namespace {

// One digit cell is 1 unit wide and kCellHeight units high; segments are kThick thick.
constexpr qreal kCellHeight = 1.8;
constexpr qreal kThick = 0.22;
constexpr qreal kGap = 0.02;
constexpr qreal kSpacing = 0.42;  // between cells, in cell widths
constexpr qreal kSlant = 0.07;    // forward lean of the digits
// The glow around a lit segment: outline widths (in segment thicknesses) and their alpha.
constexpr std::array<std::pair<qreal, int>, 3> kGlow = {{{1.6, 10}, {1.0, 18}, {0.5, 34}}};

// Segments a (top), b (upper right), c (lower right), d (bottom), e (lower left),
// f (upper left), g (middle), as bits 0 to 6.
constexpr std::array<unsigned, 10> kDigitSegments = {0x3f, 0x06, 0x5b, 0x4f, 0x66,
                                                     0x6d, 0x7d, 0x07, 0x7f, 0x6f};

unsigned SegmentsOf(QChar c) {
  if (c.isDigit() && c.unicode() < 0x80) return kDigitSegments[c.unicode() - '0'];
  if (c == u'-') return 0x40;
  return 0;
}

QPolygonF Horizontal(qreal x0, qreal x1, qreal y) {
  const qreal h = kThick / 2;
  return QPolygonF(
      {{x0, y}, {x0 + h, y - h}, {x1 - h, y - h}, {x1, y}, {x1 - h, y + h}, {x0 + h, y + h}});
}

QPolygonF Vertical(qreal x, qreal y0, qreal y1) {
  const qreal h = kThick / 2;
  return QPolygonF(
      {{x, y0}, {x + h, y0 + h}, {x + h, y1 - h}, {x, y1}, {x - h, y1 - h}, {x - h, y0 + h}});
}

// The seven segment outlines of one cell in cell units.
std::array<QPolygonF, 7> CellSegments() {
  const qreal left = kThick / 2, right = 1 - kThick / 2;
  const qreal top = kThick / 2, mid = kCellHeight / 2, bottom = kCellHeight - kThick / 2;
  return {Horizontal(left + kGap, right - kGap, top), Vertical(right, top + kGap, mid - kGap),
          Vertical(right, mid + kGap, bottom - kGap), Horizontal(left + kGap, right - kGap, bottom),
          Vertical(left, mid + kGap, bottom - kGap),  Vertical(left, top + kGap, mid - kGap),
          Horizontal(left + kGap, right - kGap, mid)};
}

QColor WithAlpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

}  // namespace

LedNumberWidget::LedNumberWidget(int digits, QWidget* parent)
    : QWidget(parent), digits_(std::max(1, digits)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LedNumberWidget::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  update();
}

void LedNumberWidget::SetLit(bool lit) {
  if (lit == lit_) return;
  lit_ = lit;
  update();
}

QSize LedNumberWidget::sizeHint() const {
  return {static_cast<int>(14 + digits_ * 19), 36};
}

QSize LedNumberWidget::minimumSizeHint() const {
  return {static_cast<int>(6 + digits_ * 9), 18};
}

void LedNumberWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = std::min(area.height() * 0.14, 6.0);

  // The recessed window: near black, a shade lighter towards the bottom, with a dark rim.
  QLinearGradient glass(area.topLeft(), area.bottomLeft());
  glass.setColorAt(0.0, QColor(0x05, 0x07, 0x08));
  glass.setColorAt(1.0, QColor(0x0d, 0x11, 0x13));
  p.setPen(QPen(QColor(0x00, 0x00, 0x00), 1));
  p.setBrush(glass);
  p.drawRoundedRect(area, radius, radius);

  // Fit the cells into the window, keeping their proportions, right-aligned text.
  const qreal pad = std::max(3.0, area.height() * 0.16);
  const qreal cell_h = std::max(1.0, area.height() - 2 * pad);
  const qreal unit = std::min(cell_h / kCellHeight,
                              (area.width() - 2 * pad) / (digits_ + (digits_ - 1) * kSpacing));
  const qreal total_w = unit * (digits_ + (digits_ - 1) * kSpacing);
  const QPointF origin(area.center().x() - total_w / 2, area.center().y() - unit * kCellHeight / 2);

  const QColor readout = theme::Readout();
  const QColor ghost = WithAlpha(readout, lit_ ? 11 : 7);
  const QColor on = lit_ ? readout : WithAlpha(readout.darker(170), 150);
  const std::array<QPolygonF, 7> segments = CellSegments();
  const QString shown = text_.right(digits_).rightJustified(digits_, u' ');

  for (int i = 0; i < digits_; ++i) {
    const unsigned mask = SegmentsOf(shown[i]);
    QTransform cell;
    cell.translate(origin.x() + i * unit * (1 + kSpacing), origin.y() + unit * kCellHeight);
    cell.shear(-kSlant, 0);
    cell.translate(0, -unit * kCellHeight);
    cell.scale(unit, unit);

    for (int s = 0; s < 7; ++s) {
      const QPolygonF shape = cell.map(segments[s]);
      const bool set = (mask >> s) & 1u;
      if (set && lit_) {
        // A soft glow: widening, fading outlines under the segment.
        p.setBrush(Qt::NoBrush);
        for (const auto& [width, alpha] : kGlow) {
          p.setPen(QPen(WithAlpha(readout, alpha), unit * kThick * width, Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin));
          p.drawPolygon(shape);
        }
      }
      p.setPen(Qt::NoPen);
      p.setBrush(set ? on : ghost);
      p.drawPolygon(shape);
    }
  }
}

}  // namespace corvane
