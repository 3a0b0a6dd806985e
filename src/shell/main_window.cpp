/*
 * Builds and drives the main push-to-talk panel. BuildPanel() creates every widget, registers it
 * by name in controls_ (lights also in leds_), and wires buttons and lights to ClientCore calls;
 * SyncFromModels() then copies the core's view models onto the widgets once. After that the core
 * reports each change to OnViewChange() as a name and value, which routes it to the matching
 * widget. Peer actions, minimising, positioning and closing all go through the core, and an event
 * filter on the window and its children catches Alt+L before any control sees it.
 */
#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/client_core.h"
#include "audio/oscilloscope_view.h"
#include "features/peer_features.h"
#include "features/text_chat.h"
#include "protocol/datagram_type.h"
#include "shell/app_icon.h"
#include "shell/desktop_notices.h"
#include "shell/hold_button.h"
#include "shell/latin1.h"
#include "shell/led_number_widget.h"
#include "shell/led_widget.h"
#include "shell/main_window_style.h"
#include "shell/member_list_view.h"
#include "shell/panel_icons.h"
#include "shell/theme.h"
#include "voice/peer_voice.h"

namespace corvane {
namespace {

constexpr const char* kWebSite = "https://www.corvane.net/";
constexpr const char* kVersionText = "Version: 1.5";

// The six buttons whose hints follow ShowHints, with their hints.
struct Hint {
  const char* control;
  const char* text;
};
// Control names here must match names given in BuildPanel, since ApplyHintSetting finds them
// through Control() and skips any it cannot find.
constexpr Hint kHints[] = {
    {"BtnTalk",
     "Press an hold while speaking into\r\nyour Microphone.\r\n\r\nNOTE: If the VOX is on this "
     "button is not\r\nneeded."},
    {"BtnVOX",
     "This option controls the voice activation\r\non your microphone.\r\n\r\nTurn VOX off if "
     "your wish to use the TALK button\r\ninstead."},
    {"BtnMute", "This will turn off your Microphone."},
    {"BtnConfig", "Enter the Configuration Panel"},
    {"BtnTextChat", "Send Encryped Text Messages"},
    {"BtnProfile", "Retrieve User Profile"},
};

QString HintText(const char* text) {
  // The hint texts use CRLF line breaks; tooltips get plain newlines.
  return QString::fromLatin1(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QLabel* Caption(const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName("Caption");
  return label;
}

// A light with its caption beside it.
QWidget* Labelled(LedWidget* led, const QString& caption) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  row->addWidget(led);
  row->addWidget(Caption(caption));
  return box;
}

}  // namespace

TF_Main::TF_Main(ClientCore& core, QWidget* parent) : QWidget(parent), core_(core) {
  setObjectName("F_Main");
  setAttribute(Qt::WA_StyledBackground);
  setWindowTitle(QString::fromUtf8(kProductTitle));
  setWindowIcon(AppIcon());
  setStyleSheet(MainWindowStyleSheet());
  // BuildPanel must run before SyncFromModels, which writes to the widgets it creates, and before
  // the filter loop below.
  BuildPanel();
  SyncFromModels();
  // The window sees every key before its controls do.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  installEventFilter(this);
}

TF_Main::~TF_Main() {
  // Clears the scopes' audio sources so neither keeps a source pointer once the window is gone.
  DetachDisplays();
}

void TF_Main::BuildPanel() {
  // Registers a widget under its name in controls_ and as its object name; emplace keeps the first
  // widget if a name is used twice.
  auto add = [this](const char* name, auto* widget) {
    widget->setObjectName(name);
    controls_.emplace(name, widget);
    return widget;
  };
  // Lights made here are also listed in leds_, so a view change with the same name switches them;
  // the private lights are built separately and are not listed there.
  auto led = [&](const char* name, QColor colour) {
    auto* light = add(name, new LedWidget(colour));
    leds_.emplace(name, light);
    return light;
  };

  // Header: the alias, Minimize and Exit.
  auto* header = new QHBoxLayout;
  auto* icon = new QLabel;
  icon->setPixmap(AppIcon().pixmap(20, 20));
  header->addWidget(icon);
  user_name_ = add("LB_UserName", new QLabel);
  header->addWidget(user_name_);
  header->addStretch(1);
  minimize_ = add("LMDMMButton2", new QToolButton);
  minimize_->setText(QStringLiteral("\u2013"));
  minimize_->setToolTip(QStringLiteral("Minimize"));
  exit_ = add("LMDMMButton1", new QToolButton);
  exit_->setText(QStringLiteral("\u2715"));
  exit_->setToolTip(QStringLiteral("Exit Application"));
  header->addWidget(minimize_);
  header->addWidget(exit_);

  // The channel readout: previous, number, name, lock, next.
  auto* readout = new QFrame;
  readout->setObjectName("Readout");
  auto* channel_row = new QHBoxLayout(readout);
  channel_row->setContentsMargins(8, 6, 8, 6);
  auto* previous = add("LMDSpeedButton6", new QToolButton);
  previous->setText(QStringLiteral("\u25c0"));
  auto* next = add("LMDSpeedButton7", new QToolButton);
  next->setText(QStringLiteral("\u25b6"));
  channel_number_ = add("LMDLEDLabel1", new LedNumberWidget(3));
  // The channel number starts dim until the channel model says it is enabled.
  channel_number_->SetLit(false);
  channel_name_ = add("LB_ChannelName", new QLabel);
  channel_name_->setMinimumWidth(140);
  lock_ = add("ImgLock", new QLabel);
  lock_->setPixmap(LockIcon().pixmap(16, 16));
  lock_->setVisible(false);
  fingerprint_ = add("LB_KeyFingerprint", new QLabel);
  ShowFingerprint({});
  channel_row->addWidget(previous);
  channel_row->addSpacing(6);
  channel_row->addWidget(channel_number_);
  channel_row->addSpacing(10);
  channel_row->addWidget(channel_name_, 1);
  channel_row->addWidget(lock_);
  channel_row->addWidget(fingerprint_);
  channel_row->addSpacing(6);
  channel_row->addWidget(next);

  // Left column: the members and their two buttons.
  auto* left = new QVBoxLayout;
  left->addWidget(Caption(tr("ONLINE")));
  members_ = new MemberListView(core_.Views().members);
  // The member list calls back for a line's details and for the time of day of a moment given on
  // the session clock.
  members_->SetDetails([this](int line) { return PeerDetails(line); });
  // The session keeps its own clock; the tooltip gives the time of day.
  members_->SetClock([this](Millis since) {
    // A time of day repeats every day: whole days ago drop out, so the count fits an int.
    const auto ago = (core_.GetRuntime().now() - since).count() % 86'400'000;
    // Example: a moment 25 hours ago is 90,000,000 ms; modulo a day that leaves 3,600,000 ms, so
    // the current time less one hour is shown.
    return QTime::currentTime().addMSecs(-static_cast<int>(ago)).toString("hh:mm:ss");
  });
  controls_.emplace("ListBox1", members_);
  left->addWidget(members_, 1);
  auto* member_buttons = new QHBoxLayout;
  text_chat_ = add("BtnTextChat", new QPushButton(QStringLiteral("Text Chat")));
  profile_ = add("BtnProfile", new QPushButton(QStringLiteral("Profile")));
  member_buttons->addWidget(text_chat_);
  member_buttons->addWidget(profile_);
  left->addLayout(member_buttons);

  // Right column: the level displays, the private channel lights, the traffic lights.
  auto* right = new QGridLayout;
  right->setHorizontalSpacing(8);
  right->setVerticalSpacing(6);
  // Both level displays share one setup and differ only in name and trace colour; each draws 300
  // points of the left channel.
  auto display = [&](const char* name, QColor pen) {
    auto* scope = add(name, new TdeOscilloscope);
    scope->SetLayout(TOscilloscopeLayout::olLeftChannel);
    scope->SetNumberOfPoints(300);
    scope->SetPenLeft(QPen(pen, 1.2));
    scope->SetColor(QColor(0x0b, 0x0d, 0x10));
    scope->SetTransparent(false);
    scope->setMinimumSize(150, 28);
    return scope;
  };
  mic_scope_ = display("deOscilloscope1", theme::LedRed());
  play_scope_ = display("deOscilloscopeRec", theme::LedYellow());
  right->addWidget(Caption(tr("MIC")), 0, 0);
  right->addWidget(mic_scope_, 0, 1, 1, 3);
  right->addWidget(Caption(tr("RX")), 1, 0);
  right->addWidget(play_scope_, 1, 1, 1, 3);
  right->addWidget(Caption(tr("PRIVATE")), 2, 0);
  auto* lights = new QHBoxLayout;
  // Slots run 1 to 3 and the array index is one less; each click passes its slot number to the
  // core.
  for (int slot = 1; slot <= 3; ++slot) {
    const std::string name = "PVC" + std::to_string(slot);
    auto* light = new LedWidget(theme::LedYellow());
    light->setObjectName(QString::fromStdString(name));
    light->setCursor(Qt::PointingHandCursor);
    controls_.emplace(name, light);
    private_lights_[static_cast<std::size_t>(slot - 1)] = light;
    connect(light, &LedWidget::clicked, this, [this, slot] { core_.ClickPrivateLight(slot); });
    lights->addWidget(light);
  }
  lights->addStretch(1);
  right->addLayout(lights, 2, 1, 1, 3);
  right->addWidget(Labelled(led("TXLED", theme::LedRed()), tr("TX")), 3, 1);
  right->addWidget(Labelled(led("RXLED", theme::LedYellow()), tr("RX")), 3, 2);
  right->addWidget(Labelled(led("RadioMicLed", theme::LedRed()), tr("RADIO")), 3, 3);
  right->setRowStretch(4, 1);

  auto* middle = new QHBoxLayout;
  middle->addLayout(left, 1);
  middle->addSpacing(10);
  middle->addLayout(right, 1);

  // The keys: TALK, VOX, MUTE, CONFIG, each with its light.
  auto* keys = new QHBoxLayout;
  talk_ = add("BtnTalk", new HoldButton(QStringLiteral("TALK")));
  talk_->setMinimumWidth(140);
  keys->addWidget(talk_);
  keys->addWidget(led("TalkLed", theme::LedRed()));
  keys->addSpacing(12);
  // Each of VOX, MUTE and CONFIG sits above its own light, and the buttons take no keyboard focus.
  auto key = [&](const char* name, const char* led_name, const QString& caption, QPushButton* b) {
    add(name, b);
    b->setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(b);
    auto* light_row = new QHBoxLayout;
    light_row->addStretch(1);
    light_row->addWidget(led(led_name, theme::LedRed()));
    light_row->addStretch(1);
    column->addLayout(light_row);
    keys->addLayout(column);
    b->setText(caption);
    return b;
  };
  vox_ = key("BtnVOX", "VOXLed", QStringLiteral("VOX"), new QPushButton);
  mute_ = key("BtnMute", "MuteLED", QStringLiteral("MUTE"), new QPushButton);
  // CONFIG is a HoldButton whose text is set by the key lambda; it acts on being let go, not on
  // press.
  config_ = new HoldButton(QString());
  key("BtnConfig", "ConfigLED", QStringLiteral("CONFIG"), config_);

  // Footer: the status line, the version, the web site.
  auto* footer = new QHBoxLayout;
  status_ = add("MsgLabel", new QLabel);
  status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* version = add("Lb_Version", new QLabel(QString::fromLatin1(kVersionText)));
  auto* web = add("WebLabel", new QLabel);
  web->setTextFormat(Qt::RichText);
  web->setOpenExternalLinks(true);
  web->setText(QStringLiteral("<a style=\"color:#6b9bd1\" href=\"%1\">visit our web site</a>")
                   .arg(QString::fromLatin1(kWebSite)));
  footer->addWidget(version);
  footer->addSpacing(8);
  footer->addWidget(web);
  footer->addWidget(status_, 1);

  auto* panel = new QVBoxLayout(this);
  panel->setContentsMargins(12, 8, 12, 10);
  panel->setSpacing(8);
  panel->addLayout(header);
  panel->addWidget(readout);
  panel->addLayout(middle, 1);
  panel->addLayout(keys);
  panel->addLayout(footer);

  // The window only forwards clicks; channel, talk, VOX and mute changes are all made by core
  // calls.
  connect(previous, &QToolButton::clicked, this, [this] { core_.PreviousChannel(); });
  connect(next, &QToolButton::clicked, this, [this] { core_.NextChannel(); });
  connect(talk_, &HoldButton::held, this, [this] { core_.PressTalk(); });
  connect(talk_, &HoldButton::let_go, this, [this] { core_.ReleaseTalk(); });
  connect(vox_, &QPushButton::clicked, this, [this] { core_.ToggleVox(); });
  connect(mute_, &QPushButton::clicked, this, [this] { core_.ToggleMute(); });
  // While CONFIG is held only its light changes; configRequested is emitted when it is let go.
  connect(config_, &HoldButton::held, this, [this] { core_.Views().leds.Set("ConfigLED", true); });
  connect(config_, &HoldButton::let_go, this, [this] {
    core_.Views().leds.Set("ConfigLED", false);
    emit configRequested();
  });
  connect(text_chat_, &QPushButton::clicked, this, [this] { TextChatClicked(); });
  connect(profile_, &QPushButton::clicked, this, [this] { ProfileClicked(); });
  connect(exit_, &QToolButton::clicked, this, [this] { ExitApplication(); });
  connect(minimize_, &QToolButton::clicked, this, [this] { Minimize(); });
}

void TF_Main::ShowFingerprint(std::string_view fingerprint) {
  // The fingerprint lets members compare their keys aloud without saying the phrase.
  fingerprint_->setText(Latin1(fingerprint));
  // An empty fingerprint hides the label and leaves a generic lock tooltip; otherwise the tooltip
  // repeats it.
  fingerprint_->setVisible(!fingerprint.empty());
  lock_->setToolTip(fingerprint.empty() ? tr("This channel is enciphered")
                                        : tr("Key fingerprint: %1").arg(Latin1(fingerprint)));
}

void TF_Main::SyncFromModels() {
  ViewState& views = core_.Views();
  // Each registered LED takes its state from the LED model; names the model never set read as
  // dark.
  for (const auto& [name, led] : leds_) led->SetLit(views.leds.Lit(name));
  members_->Apply("clear");
  channel_number_->SetText(Latin1(views.channel.NumberText()));
  channel_number_->SetLit(views.channel.Enabled());
  channel_name_->setText(Latin1(views.channel.Name()));
  lock_->setVisible(views.channel.Locked());
  ShowFingerprint(views.channel.Fingerprint());
  for (int slot = 1; slot <= 3; ++slot) ShowPrivateLight(slot);
  ShowStatusLine(views.status.Fresh());
  user_name_->setText(Latin1(views.user_name));
  // Before the core has started its settings are not read and all hints show.
  ApplyHintSetting(!core_.Started() || core_.Sys().ShowHints);
}

QWidget* TF_Main::Control(std::string_view name) const {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

void TF_Main::OnViewChange(std::string_view what, std::string_view value) {
  // Any value other than "on" counts as off in the switching cases below.
  const bool on = value == "on";
  // LED names are tried first, so an LED named like a later case would take that change.
  if (const auto led = leds_.find(what); led != leds_.end()) {
    led->second->SetLit(on);
  } else if (what == "MemberList") {
    members_->Apply(value);
  } else if (what == "MemberPath") {
    members_->ApplyPath(value);
  } else if (what == "ChannelNumber") {
    channel_number_->SetText(Latin1(value));
  } else if (what == "ChannelName") {
    channel_name_->setText(Latin1(value));
  } else if (what == "ChannelLock") {
    lock_->setVisible(on);
  } else if (what == "ChannelFingerprint") {
    ShowFingerprint(value);
  } else if (what == "ChannelEnabled") {
    channel_number_->SetLit(on);
  } else if (what == "Status") {
    // The value is not used; the text is read back from the status model.
    ShowStatusLine(true);
  } else if (what == "StatusIdle") {
    ShowStatusLine(false);
  } else if (what.starts_with("PVC") && what.size() == 4) {
    ShowPrivateLight(what[3] - '0');
  } else if (what == "MicScope") {
    // The microphone trace gets a source only when switched on and the core has started; otherwise
    // its source is cleared.
    mic_scope_->SetAudioControlSource(on && core_.Started() ? &core_.Audio().CS_MIC : nullptr);
    if (!on) mic_scope_->update();  // nothing sent: the display goes blank
  } else if (what == "UserName") {
    user_name_->setText(Latin1(value));
  } else if (what == "ShowHints") {
    ApplyHintSetting(on);
  } else if (what == "MainWindow") {
    ShowAtStoredPosition();
  }
}

void TF_Main::AttachDisplays() {
  // Nothing attaches until the core has started; then the playback trace always gets its source,
  // the microphone trace only if its model is on.
  if (!core_.Started()) return;
  play_scope_->SetAudioControlSource(&core_.Audio().CS_Play);
  if (core_.Views().mic_scope.On()) mic_scope_->SetAudioControlSource(&core_.Audio().CS_MIC);
}

void TF_Main::DetachDisplays() {
  if (mic_scope_ != nullptr) mic_scope_->SetAudioControlSource(nullptr);
  if (play_scope_ != nullptr) play_scope_->SetAudioControlSource(nullptr);
}

QString TF_Main::PeerDetails(int line) const {
  // A line outside the peer list, or any line before the core starts, gives no details.
  if (!core_.Started() || line < 0 || static_cast<std::size_t>(line) >= core_.Peers().Count()) {
    return {};
  }
  const TClient& peer = core_.Peers().At(static_cast<std::size_t>(line));
  const auto* voice = dynamic_cast<const PeerVoice*>(peer.Voice.get());
  // A peer whose voice is missing or is not a PeerVoice gives no details. Otherwise the
  // milliseconds are the pre-roll times 29: 4 blocks read as 116 ms.
  if (voice == nullptr) return {};
  // How long this peer's voice waits before it plays, and how late its datagrams come.
  return tr("Pre-roll %1 blocks (%2 ms), jitter %3 ms")
      .arg(voice->Preroll())
      .arg(static_cast<int>(voice->Preroll()) * 29)
      .arg(static_cast<long long>(voice->Jitter().count()));
}

void TF_Main::ApplyHintSetting(bool show) {
  // Each listed control found gets its hint or, when hints are off, an empty tooltip.
  for (const Hint& hint : kHints) {
    if (QWidget* control = Control(hint.control)) {
      control->setToolTip(show ? HintText(hint.text) : QString());
    }
  }
}

void TF_Main::ShowStatusLine(bool fresh) {
  const StatusLineModel& status = core_.Views().status;
  // A fresh message shows in lime, an idle one in silver; the text comes from the status model
  // either way.
  status_->setStyleSheet(
      QStringLiteral("color: %1;").arg((fresh ? theme::Lime() : theme::Silver()).name()));
  status_->setText(Latin1(status.Text()));
}

void TF_Main::ShowPrivateLight(int slot) {
  // Slots outside 1 to 3 are ignored, which also keeps the array index below in range.
  if (slot < 1 || slot > 3) return;
  const PrivateLightsModel::Light& light = core_.Views().lights.Get(slot);
  LedWidget* led = private_lights_[static_cast<std::size_t>(slot - 1)];
  led->SetLit(light.lit);
  led->setToolTip(Latin1(light.hint));
}

TClient* TF_Main::SelectedPeer() {
  // The member list's selection indexes the peer list directly; no selection (negative), a core
  // not started or an index past the end gives null.
  const int selected = core_.Views().members.Selected();
  if (selected < 0 || !core_.Started() ||
      static_cast<std::size_t>(selected) >= core_.Peers().Count()) {
    return nullptr;
  }
  return &core_.Peers().At(static_cast<std::size_t>(selected));
}

void TF_Main::TextChatClicked() {
  TClient* peer = SelectedPeer();
  if (peer == nullptr) {
    core_.ShowStatus("Please Select Online User First.");
    return;
  }
  PeerChatModel* chat = TextChat::ChatOf(*peer);
  // A peer with no chat model is ignored without a message.
  if (chat == nullptr) return;
  // Each time the chat opens it is pointed at the peer's public address and port and captioned
  // with the peer's name.
  chat->SetChatPeer(peer->PublicAddress.view(), peer->Port);
  chat->SetCaption(peer->UserName.str());
  chat->Show();
}

void TF_Main::ProfileClicked() {
  // The request message shows first and is replaced by the selection prompt when no peer is
  // selected.
  core_.ShowStatus("Profile Requested");
  TClient* peer = SelectedPeer();
  if (peer == nullptr) {
    core_.ShowStatus("Please Select Online User First.");
    return;
  }
  // Without the features object the request goes no further than the status message.
  if (features_ != nullptr) features_->Profiles().RequestProfile(*peer);
}

void TF_Main::SetTrayAvailable(bool available) {
  tray_available_ = available;
  // A utility window: desktops leave it out of the task bar, the tray icon stands for it.
  setWindowFlag(Qt::Tool, available);
}

void TF_Main::Minimize() {
  // With a tray the window is hidden rather than minimised, since as a tool window it has no task
  // bar entry to come back through.
  if (tray_available_) {
    hide();
  } else {
    showMinimized();
  }
}

void TF_Main::ExitApplication() {
  try {
    // The microphone is switched off first; any exception is swallowed so close() still runs.
    core_.SetMicrophone(false);
  } catch (...) {
    // The window closes whatever the microphone did.
  }
  close();
}

void TF_Main::ShowAbout() {
  QMessageBox about(this);
  about.setWindowTitle(tr("About %1").arg(QString::fromUtf8(kProductTitle)));
  about.setIconPixmap(AppIcon().pixmap(64, 64));
  about.setText(QStringLiteral("<b>%1</b><br>Push-to-talk voice for the internet<br><br>Version "
                               "%2<br><a href=\"%3\">%3</a>")
                    .arg(QString::fromUtf8(kProductTitle), Latin1(kProtocolVersion),
                         QString::fromLatin1(kWebSite)));
  about.exec();
}

void TF_Main::ShowAtStoredPosition() {
  if (core_.Started()) {
    // Only after the core has started is the stored position read; before that the window shows
    // wherever it is.
    QPoint position(core_.Sys().Left, core_.Sys().Top);
    // A position stored on a screen that is gone would leave the window out of reach.
    const QScreen* screen = QGuiApplication::screenAt(position);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
      const QRect area = screen->availableGeometry();
      const QSize size = sizeHint().expandedTo(minimumSizeHint());
      // The upper bound keeps the whole window inside the screen's free area, and std::max keeps
      // that bound no lower than the lower one when the window is larger than the area, as
      // std::clamp requires. Example: an area from 0 to 1919 and a 400-pixel-wide window give x
      // within 0 to 1519.
      position.setX(std::clamp(position.x(), area.left(),
                               std::max(area.left(), area.right() - size.width())));
      position.setY(std::clamp(position.y(), area.top(),
                               std::max(area.top(), area.bottom() - size.height())));
    }
    move(position);
  }
  // Show, raise and activate bring the window to the front even when it was hidden.
  show();
  raise();
  activateWindow();
}

void TF_Main::closeEvent(QCloseEvent* event) {
  // The event is always accepted; the closing_ flag keeps a second close from detaching again and
  // calling the core's Close twice.
  event->accept();
  if (closing_) return;
  closing_ = true;
  DetachDisplays();
  // The close handler: goodbye to the peers, log-off, position and settings stored; the
  // core then ends the program.
  core_.Close(std::pair{static_cast<std::int32_t>(x()), static_cast<std::int32_t>(y())});
}

bool TF_Main::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    // Only Alt, Control and Meta are compared, so Shift is ignored: Alt+Shift+L also opens the
    // log, while Ctrl+Alt+L does not.
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    if (key->key() == Qt::Key_L && modifiers == Qt::AltModifier) {
      emit logRequested();
      // Returning true swallows the key, so the control that has focus never sees it.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace corvane
