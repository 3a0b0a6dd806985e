#pragma once

#include <QString>
#include <QWidget>

namespace corvane {

// A seven-segment readout of a fixed number of digits in a recessed dark window. The text is
// right-aligned in the digits (digits, blanks and '-'; anything else shows blank). Lit, its
// segments glow in the readout green over faint unlit "ghost" segments; not lit, the whole
// readout is dim. Painted from geometry, so it stays crisp at any size and scale.
class LedNumberWidget : public QWidget {
 public:
  explicit LedNumberWidget(int digits = 3, QWidget* parent = nullptr);

  void SetText(const QString& text);
  QString Text() const { return text_; }
  void SetLit(bool lit);
  bool Lit() const { return lit_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int digits_;
  QString text_;
  bool lit_ = true;
};

}  // namespace corvane
