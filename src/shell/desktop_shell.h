#pragma once

#include <memory>
#include <string_view>

namespace corvane {

class ClientCore;
class DesktopNotices;
class FlagSource;
class PeerFeatures;
class TF_Config;
class TF_Main;
class TF_Symmetric;
class TF_WrongVersion;
class TLogWindow;
class TrayIcon;

// Every window of the desktop client around one ClientCore: the main window, the firewall
// warning, the wrong-version notice, the event log, the configuration dialog, the tray icon,
// and each peer's chat and profile windows (with text chat and profiles themselves). It
// listens to the core's view state and routes each change to the window that shows it.
// Create it before the core starts; destroy it before the core.
class DesktopShell {
 public:
  // `flags` is where the configuration dialog's flag preview and the profile windows' flags
  // come from; null: the flag server, downloaded in the background.
  DesktopShell(ClientCore& core, DesktopNotices& notices, bool tray_available,
               FlagSource* flags = nullptr);
  ~DesktopShell();
  DesktopShell(const DesktopShell&) = delete;
  DesktopShell& operator=(const DesktopShell&) = delete;

  // After ClientCore::Start: the level displays attach to the core's taps.
  void CoreStarted();
  // Brings the main window to the front (a second start of the program asked for it).
  void Raise();

  TF_Main& Main() { return *main_; }
  TLogWindow& Log() { return *log_; }
  TF_Config& Config() { return *config_; }
  TF_Symmetric& Firewall() { return *firewall_; }
  TF_WrongVersion& WrongVersion() { return *wrong_version_; }
  // Null without a system tray.
  TrayIcon* Tray() { return tray_.get(); }

 private:
  void OnViewChange(std::string_view what, std::string_view value);

  ClientCore& core_;
  DesktopNotices& notices_;
  std::unique_ptr<FlagSource> own_flags_;
  std::unique_ptr<TF_Main> main_;
  std::unique_ptr<TF_Config> config_;
  std::unique_ptr<TF_Symmetric> firewall_;
  std::unique_ptr<TF_WrongVersion> wrong_version_;
  std::unique_ptr<TLogWindow> log_;
  std::unique_ptr<TrayIcon> tray_;
  FlagSource* flags_ = nullptr;
  std::unique_ptr<PeerFeatures> features_;
  int listener_ = 0;
};

}  // namespace corvane
