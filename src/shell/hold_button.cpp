#include "shell/hold_button.h"

#include <QMouseEvent>

namespace corvane {

HoldButton::HoldButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFocusPolicy(Qt::NoFocus);
}

void HoldButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (holding_) return;  // a second button pressed while the first is held
  holding_ = true;
  setDown(true);
  emit held();
}

void HoldButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Held until the last mouse button is let go.
  if (!holding_ || event->buttons() != Qt::NoButton) return;
  holding_ = false;
  setDown(false);
  emit let_go();
}

}  // namespace corvane
