#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

namespace corvane {

class TF_Main;

// The tray icon, from start to end, with its menu "Show", "About", "Config" and "Exit". A
// click shows the main window and brings it to the front; a double click shows it; the
// right button opens the menu.
class TrayIcon : public QObject {
  Q_OBJECT
 public:
  explicit TrayIcon(TF_Main& main_window, QObject* parent = nullptr);

  QMenu& Menu() { return menu_; }
  QSystemTrayIcon& Icon() { return icon_; }

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason);
  void ShowMainWindow();

  TF_Main& main_;
  QMenu menu_;
  QSystemTrayIcon icon_;
};

}  // namespace corvane
