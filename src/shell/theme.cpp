/*
 * Defines the named colours as fixed RGB values and builds one dark QPalette from them and a few
 * local shades; ApplyTheme installs the Fusion style and that palette for the whole application.
 * Each colour function returns a new QColor, so callers may lighten or darken it without touching
 * any shared value.
 */
#include "shell/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace corvane {

namespace theme {
QColor Panel() {
  return QColor(0x15, 0x18, 0x1c);
}
QColor Text() {
  return QColor(0xc8, 0xcc, 0xd0);
}
QColor Readout() {
  return QColor(0x3d, 0xdc, 0x84);
}
QColor LedRed() {
  return QColor(0xff, 0x3b, 0x30);
}
QColor LedYellow() {
  return QColor(0xff, 0xd6, 0x0a);
}
QColor LedGreen() {
  return QColor(0x30, 0xd1, 0x58);
}
QColor Lime() {
  return QColor(0x00, 0xff, 0x00);
}
QColor Silver() {
  return QColor(0xc0, 0xc0, 0xc0);
}
}  // namespace theme

namespace {

// Highlight and link colours come from the Readout green, darker(160) giving about 1/1.6 of its
// brightness and darker(130) about 1/1.3.
QPalette DarkPalette() {
  const QColor window(0x1f, 0x23, 0x28);
  const QColor base(0x11, 0x14, 0x17);
  const QColor button(0x2b, 0x30, 0x36);
  const QColor dim(0x6c, 0x72, 0x78);

  QPalette p;
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, theme::Text());
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, QColor(0x18, 0x1c, 0x20));
  p.setColor(QPalette::Text, theme::Text());
  p.setColor(QPalette::PlaceholderText, dim);
  p.setColor(QPalette::Button, button);
  p.setColor(QPalette::ButtonText, theme::Text());
  p.setColor(QPalette::BrightText, theme::LedRed());
  p.setColor(QPalette::Light, button.lighter(150));
  p.setColor(QPalette::Midlight, button.lighter(120));
  p.setColor(QPalette::Mid, button.darker(130));
  p.setColor(QPalette::Dark, base);
  p.setColor(QPalette::Shadow, QColor(0x05, 0x06, 0x07));
  p.setColor(QPalette::Highlight, theme::Readout().darker(160));
  p.setColor(QPalette::HighlightedText, QColor(0xf4, 0xf6, 0xf8));
  p.setColor(QPalette::Link, theme::Readout());
  p.setColor(QPalette::LinkVisited, theme::Readout().darker(130));
  p.setColor(QPalette::ToolTipBase, QColor(0x2b, 0x30, 0x36));
  p.setColor(QPalette::ToolTipText, theme::Text());
  // In the Disabled group all three text roles use the dim grey, disabled buttons take the window
  // colour and a disabled highlight the button colour.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, dim);
  }
  p.setColor(QPalette::Disabled, QPalette::Button, window);
  p.setColor(QPalette::Disabled, QPalette::Highlight, button);
  return p;
}

}  // namespace

void ApplyTheme(QApplication& app) {
  // When Fusion is not available, create returns null and the platform style stays, with the dark
  // palette still applied.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  app.setPalette(DarkPalette());
}

}  // namespace corvane
