/*
 * Builds the tray menu and icon once, in the constructor, and routes their actions to the main
 * window. The About, Config and Exit actions take the main window as context object, so Qt drops
 * them once it is destroyed; activation reasons other than a click or double click are ignored,
 * leaving the context menu to Qt.
 */
#include "shell/tray_icon.h"

#include "shell/app_icon.h"
#include "shell/desktop_notices.h"
#include "shell/main_window.h"

namespace corvane {

TrayIcon::TrayIcon(TF_Main& main_window, QObject* parent) : QObject(parent), main_(main_window) {
  menu_.addAction(QStringLiteral("Show"), this, [this] { ShowMainWindow(); });
  menu_.addAction(QStringLiteral("About"), &main_, [this] { main_.ShowAbout(); });
  menu_.addSeparator();
  menu_.addAction(QStringLiteral("Config"), &main_, [this] { emit main_.configRequested(); });
  menu_.addSeparator();
  menu_.addAction(QStringLiteral("Exit"), &main_, [this] { main_.ExitApplication(); });
  icon_.setIcon(AppIcon());
  icon_.setToolTip(QString::fromUtf8(kProductTitle));
  icon_.setContextMenu(&menu_);
  connect(&icon_, &QSystemTrayIcon::activated, this, &TrayIcon::Activated);
  icon_.show();
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
    ShowMainWindow();
  }
}

void TrayIcon::ShowMainWindow() {
  // showNormal also restores a minimised window; raise and activateWindow then bring it to the
  // front and give it focus.
  main_.showNormal();
  main_.raise();
  main_.activateWindow();
}

}  // namespace corvane
