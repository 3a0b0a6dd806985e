#pragma once

#include <QPushButton>

namespace corvane {

// A button that is held rather than clicked: any mouse button pressed on it emits held(),
// its release emits let_go(). It shows itself pressed while held and takes no keyboard
// focus, so no key can key the transmitter by accident.
class HoldButton : public QPushButton {
  Q_OBJECT
 public:
  explicit HoldButton(const QString& text, QWidget* parent = nullptr);

 signals:
  void held();
  void let_go();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool holding_ = false;
};

}  // namespace corvane
