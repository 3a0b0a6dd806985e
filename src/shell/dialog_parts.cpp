/*
 * Two helpers for small dialogs: a rich-text label whose activated links go to the desktop's URL
 * handler, and a default Close button that accepts its dialog. Both widgets get their parent when
 * made.
 */
#include "shell/dialog_parts.h"

#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace corvane {

QLabel* MakeLinkLabel(const QString& html, QWidget* parent) {
  auto* link = new QLabel(html, parent);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  QObject::connect(link, &QLabel::linkActivated, link,
                   [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); });
  return link;
}

QPushButton* MakeCloseButton(QDialog& dialog) {
  auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
  close->setDefault(true);
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  return close;
}

}  // namespace corvane
