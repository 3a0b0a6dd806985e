#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <map>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;
class QToolButton;

namespace corvane {

class ClientCore;
class HoldButton;
class LedNumberWidget;
class LedWidget;
class MemberListView;
class PeerFeatures;
struct TClient;
class TdeOscilloscope;

// The main window: the front panel of the client. It draws the view state of the core
// (alias, channel readout, members, lights, level displays, status line) and turns clicks
// into the core's operations. It holds no session state of its own.
class TF_Main : public QWidget {
  Q_OBJECT
 public:
  explicit TF_Main(ClientCore& core, QWidget* parent = nullptr);
  ~TF_Main() override;

  // A report of the core's view state.
  void OnViewChange(std::string_view what, std::string_view value);
  // The core has started: the level displays attach to its taps.
  void AttachDisplays();
  // Before the core's audio module goes: the displays let go of its taps.
  void DetachDisplays();
  // Whether a system tray holds the client's icon: the window then has no task bar button
  // and Minimize hides it to the tray; otherwise the window keeps its task bar button and
  // is minimised to it, so it can always be reached again. Call before the window shows.
  void SetTrayAvailable(bool available);
  // The Exit button and the tray menu's "Exit": microphone closed, then the window closes.
  void ExitApplication();
  void ShowAbout();
  // Places the window at the stored position, kept on a screen, and shows it.
  void ShowAtStoredPosition();

  // Text chat and profiles behind the Text Chat and Profile buttons; null: none.
  void SetPeerFeatures(PeerFeatures* features) { features_ = features; }

  // The controls, for tests and for the screenshot script.
  QWidget* Control(std::string_view name) const;

 signals:
  void logRequested();     // Alt+L
  void configRequested();  // the Config button

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildPanel();
  // Draws everything the models hold now (a window made after the core started).
  void SyncFromModels();
  void ApplyHintSetting(bool show);
  QString PeerDetails(int line) const;
  void ShowStatusLine(bool fresh);
  void ShowPrivateLight(int slot);
  void ShowFingerprint(std::string_view fingerprint);
  // The peer selected in the member list; null for none.
  TClient* SelectedPeer();
  void TextChatClicked();
  void ProfileClicked();
  void Minimize();

  ClientCore& core_;
  PeerFeatures* features_ = nullptr;
  bool tray_available_ = false;
  bool closing_ = false;

  QLabel* user_name_ = nullptr;
  LedNumberWidget* channel_number_ = nullptr;
  QLabel* channel_name_ = nullptr;
  QLabel* lock_ = nullptr;
  QLabel* fingerprint_ = nullptr;
  MemberListView* members_ = nullptr;
  HoldButton* talk_ = nullptr;
  QPushButton* vox_ = nullptr;
  QPushButton* mute_ = nullptr;
  HoldButton* config_ = nullptr;
  QPushButton* text_chat_ = nullptr;
  QPushButton* profile_ = nullptr;
  QToolButton* exit_ = nullptr;
  QToolButton* minimize_ = nullptr;
  QLabel* status_ = nullptr;
  TdeOscilloscope* mic_scope_ = nullptr;
  TdeOscilloscope* play_scope_ = nullptr;
  std::array<LedWidget*, 3> private_lights_{};
  std::map<std::string, LedWidget*, std::less<>> leds_;
  std::map<std::string, QWidget*, std::less<>> controls_;
};

}  // namespace corvane
