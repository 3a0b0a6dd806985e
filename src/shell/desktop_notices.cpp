/*
 * Shows a modal warning box with the product title and one OK button; the other two notices call
 * the handlers the windows set, doing nothing while none is set.
 */
#include "shell/desktop_notices.h"
#include "shell/latin1.h"

#include <QMessageBox>

namespace corvane {

void DesktopNotices::ShowMessage(std::string_view text) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kProductTitle), Latin1(text),
                  QMessageBox::Ok, parent_);
  box.exec();
}

void DesktopNotices::ShowWrongVersion() {
  if (wrong_version_) wrong_version_();
}

void DesktopNotices::ShowFirewallWarning() {
  if (firewall_) firewall_();
}

}  // namespace corvane
