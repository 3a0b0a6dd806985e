#pragma once

#include <QColor>
#include <QWidget>

namespace corvane {

// A round indicator lamp. Lit, its lens glows in its colour with a soft halo around it; off,
// it is a dark lens with only a hint of its colour. Any mouse button reports pressed and
// released; a left click that is released inside reports clicked.
class LedWidget : public QWidget {
  Q_OBJECT

 public:
  explicit LedWidget(QColor colour, QWidget* parent = nullptr);

  void SetLit(bool lit);
  bool Lit() const { return lit_; }
  QColor Colour() const { return colour_; }

  QSize sizeHint() const override { return {14, 14}; }
  QSize minimumSizeHint() const override { return {8, 8}; }

 signals:
  void pressed();
  void released();
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor colour_;
  bool lit_ = false;
  bool left_down_ = false;
};

}  // namespace corvane
