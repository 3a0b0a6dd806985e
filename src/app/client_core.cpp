#include "app/client_core.h"

#include <QFileInfo>
#include <ctime>
#include <utility>

#include "app/local_address.h"
#include "protocol/receive.h"

namespace corvane {
namespace {

// How long after the last request to the server a reply is still waited for.
constexpr Millis kReplyGrace{5000};

constexpr std::string_view kRadioTimeOutMessage = "Radio link time-out: transmitter released";

std::string LocalClockText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16] = {};
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// Runs one step of a sequence whose later steps must run even when it fails.
template <class Step>
void Guarded(Step&& step) {
  try {
    step();
  } catch (...) {
    // Swallowed, as every failure of a handler is; the next step still runs.
  }
}

// The peer datagrams that act on the peer their ClientID names.
bool SpeaksForAPeer(TDatagramType type) {
  return type == TDatagramType::dgAlive || type == TDatagramType::dgLeave ||
         type == TDatagramType::dgVoice || type == TDatagramType::dgText;
}

}  // namespace

ClientCore::ClientCore(Runtime& runtime, SettingsStore& store, ClientCoreServices services,
                       ClientCoreOptions options)
    : runtime_(runtime),
      store_(store),
      services_(services),
      options_(std::move(options)),
      session_services_{services.sounds, services.notices, services.voice, services.chat,
                        options_.clock_text ? options_.clock_text : LocalClockText},
      server_(runtime, std::string(kDefaultServerHost), options_.server_control_port,
              options_.server_probe_port) {
  if (services_.voice == nullptr && services_.wave != nullptr) {
    own_voice_factory_ =
        std::make_unique<PeerVoiceFactory>(runtime_, *services_.wave, decoded_voice_,
                                           [this] { return sys_ && sys_->Record.LowLatency; });
    session_services_.voice = own_voice_factory_.get();
  }
}

ClientCore::~ClientCore() {
  runtime_.setIdleStep({});
  FreeModules();
}

void ClientCore::Start() {
  if (sys_) return;
  // The modules, in their order. Sys makes SessionLock, the peer table and the ClientID;
  // Audio opens the peer socket.
  sys_ = std::make_unique<TSys>(store_, options_.settings_section,
                                options_.env ? options_.env : ProcessEnvironment(), views_.members);
  audio_ = std::make_unique<TAudio>(runtime_, options_.bind_address, services_.wave);
  socket_ = std::make_unique<TSocket>(runtime_, sys_->SessionLock, server_);
  CreateSession();

  if (!socket_->Open(options_.bind_address, options_.control_port)) {
    Fatal(kNoServerPortMessage);
  }
  TSysRecord& sys = sys_->Record;
  sys.VoxMode = 1;
  views_.leds.Set("VOXLed", true);
  sys.TalkHeld = 0;
  sys_->SettingsFile.SetRefreshHook([this] { RefreshSettingsViews(); });
  sys_->SettingsFile.LoadSettings();
  server_.SetHost(options_.server_host ? *options_.server_host : sys.ServerHost);

  timers_ = std::make_unique<TTimers>(runtime_);
  context_->timers = {
      .Reg = &timers_->Reg,
      .PrivChannel = {&timers_->PrivChannel01, &timers_->PrivChannel02, &timers_->PrivChannel03},
      .Stun = &timers_->Stun,
      .MsgTimer = &timers_->MsgTimer};
  CreateVoice();
  WireTimers();
  if (terminated_) {
    Quiet();
    return;
  }
  socket_->SetHandler(this);
  if (foot_switch_) foot_switch_->Start();
  audio_->SetReceiveHandler([this](std::span<const std::uint8_t> data, const Endpoint& from) {
    PeerUDPRead(data, from);
  });
  runtime_.setIdleStep([this] { IdleStep(); });
}

void ClientCore::CreateSession() {
  context_ = std::make_unique<SessionContext>(SessionContext{
      .runtime = runtime_,
      .sys = sys_->Record,
      .channels = channels_,
      .peers = sys_->Peers,
      .lock = sys_->SessionLock,
      .server = server_,
      .socket = *socket_,
      .audio = *audio_,
      .views = views_,
      .services = session_services_,
      .local_address = [this] { return LocalAddress(); },
      .timers = {},
      .last_request = std::nullopt,
  });
  registration_ = std::make_unique<Registration>(*context_);
  liveness_ = std::make_unique<Liveness>(*context_);
  switcher_ = std::make_unique<ChannelSwitcher>(
      *context_, *registration_, *liveness_,
      ChannelSwitcher::Hooks{.reply_may_come = [this] { return ReplyMayCome(); },
                             .no_channel = [this] { Fatal(kNoChannelsMessage); },
                             .ended = [this] { return terminated_; }});
  private_ = std::make_unique<PrivateChannels>(*context_, *switcher_);
  probe_ = std::make_unique<NatProbe>(*context_);
}

void ClientCore::CreateVoice() {
  // The radio link reads the transmit state and its port setting when it keys.
  if (services_.serial != nullptr) {
    radio_ = std::make_unique<TRadioLink>(
        runtime_, *services_.serial, [this] { return audio_ && audio_->Transmitting; },
        [this] { return sys_ ? sys_->Record.RadioLinkPort : std::string(); });
    radio_->SetTimeLimit([this] {
      return sys_ ? Millis(std::int64_t{sys_->Record.RadioLinkTimeout} * 1000)
                  : TRadioLink::kDefaultTimeLimit;
    });
    radio_->OnMicLed = [this](bool lit) { views_.leds.Set("RadioMicLed", lit); };
    radio_->OnPortError = [this](const std::string& error) { ShowStatus(error); };
    radio_->OnTimeOut = [this] { ShowStatus(std::string(kRadioTimeOutMessage)); };
  }
  // The foot switch holds talk as the talk button does; it reads its port setting at every
  // start, so a changed setting takes effect when the configuration is confirmed.
  if (services_.foot_switch != nullptr) {
    foot_switch_ = std::make_unique<TFootSwitch>(runtime_, *services_.foot_switch, [this] {
      return sys_ ? sys_->Record.PttSwitchPort : std::string();
    });
    foot_switch_->OnTalk = [this](bool held) { held ? PressTalk() : ReleaseTalk(); };
    foot_switch_->OnPortError = [this](const std::string& error) { ShowStatus(error); };
  }
  transmitter_ = std::make_unique<VoiceTransmitter>(
      *context_, timers_->ManualTrans, [this](std::string text) { ShowStatus(std::move(text)); });
  receiver_ = std::make_unique<VoiceReceiver>(*context_, radio_.get());
}

void ClientCore::WireTimers() {
  TTimers& t = *timers_;
  t.Reg.OnTimer = [this] { registration_->RegTick(); };
  t.PrivChannel01.OnTimer = [this] { private_->Tick(1); };
  t.PrivChannel02.OnTimer = [this] { private_->Tick(2); };
  t.PrivChannel03.OnTimer = [this] { private_->Tick(3); };
  t.Startup.OnTimer = [this] { StartupTimer(); };
  t.Stun.OnTimer = [this] { probe_->StunTick(); };
  t.Event.OnTimer = [this] { registration_->EventTick(); };
  t.ACK.OnTimer = [this] { liveness_->SendAliveToAll(); };
  t.ManualTrans.OnTimer = [this] { transmitter_->ManualTransTimer(); };
  t.MsgTimer.OnTimer = [this] { views_.status.Rest(); };
  t.FirewallCheck.OnTimer = [this] { FirewallCheckTimer(); };
}

void ClientCore::StartupTimer() {
  timers_->Startup.SetEnabled(false);
  sys_->Record.AnnounceCounter = 0;
  main_window_shown_ = true;
  views_.changes.Report("MainWindow", "shown");
  runtime_.processEvents();
  if (terminated_) return;
  sys_->Record.LanAddress = LocalAddress();
  channels_.InitChannelTable(sys_->Record.PrivateOnly);
  private_->ReapplyAnswers();
  channels_.Current = 0;
  if (!SwitchChannel(TDirection::Next)) return;
  audio_->OpenEncoder();
  SetMicrophone(true);
}

void ClientCore::RefreshSettingsViews() {
  // The alias label and the hint switch of the main window follow the loaded settings.
  ShowAliasAndHints();
  // The photo box starts from the stored photo; a missing or unreadable file leaves it.
  const QString photo_file = QString::fromStdString(sys_->SettingsFile.ProfilePhotoFile());
  if (QFileInfo::exists(photo_file)) photo_.LoadFile(photo_file);
}

void ClientCore::FirewallCheckTimer() {
  // Once per run: a probe still unanswered by now means the peer socket cannot be reached.
  timers_->FirewallCheck.SetEnabled(false);
  if (timers_->Stun.Enabled() && sys_->Record.FirewallMsg) {
    services_.notices.ShowFirewallWarning();
  }
}

void ClientCore::IdleStep() {
  if (!sys_ || terminated_) return;
  std::lock_guard guard(sys_->SessionLock);
  runtime_.processEvents();
  if (terminated_ || !sys_) return;
  if (sys_->Record.AnnounceCounter >= 10) registration_->SendAnnounce();
  liveness_->ExpirePeers();
}

void ClientCore::PeerUDPRead(std::span<const std::uint8_t> data, const Endpoint& from) {
  std::lock_guard guard(sys_->SessionLock);
  receiver_->DatagramArrived();
  const auto received = ReadPeerSocket(data);
  if (!received) return;
  if (const auto* profile = std::get_if<TProfileDatagram>(&*received)) {
    if (peer_hooks_ != nullptr) peer_hooks_->OnProfile(*profile, from);
    return;
  }
  const auto& datagram = std::get<TPeerDatagram>(*received);
  if (SpeaksForAPeer(datagram.Type)) {
    const int peer = NamedPeer(datagram, from);
    if (peer < 0) return;
    // Liveness and voice go to the address the peer's destination rule picks (the LAN one
    // behind a shared translator), so they show the path it uses. Text always goes to the
    // public address and a goodbye removes the peer: neither tells.
    if (datagram.Type == TDatagramType::dgAlive || datagram.Type == TDatagramType::dgVoice) {
      liveness_->Heard(static_cast<std::size_t>(peer), from.address);
    }
  }
  switch (datagram.Type) {
    case TDatagramType::dgAlive:
      liveness_->OnAlive(datagram, from);
      break;
    case TDatagramType::dgLeave:
      liveness_->OnLeave(datagram);
      break;
    case TDatagramType::dgProbe:
      // Only the server's probe port tells this client its public port.
      if (server_.IsProbeSource(from)) probe_->OnProbeReply(datagram);
      break;
    case TDatagramType::dgVoice:
      receiver_->OnVoice(datagram, from);
      if (peer_hooks_ != nullptr) peer_hooks_->OnVoice(datagram, from);
      break;
    case TDatagramType::dgText:
      if (peer_hooks_ != nullptr) peer_hooks_->OnText(datagram, from);
      break;
    case TDatagramType::dgProfileRequest:
      if (peer_hooks_ != nullptr) peer_hooks_->OnProfileRequest(datagram, from);
      break;
    default:
      break;
  }
}

int ClientCore::NamedPeer(const TPeerDatagram& datagram, const Endpoint& from) const {
  const int index = sys_->Peers.FindPeer(datagram.ClientID.view());
  if (index < 0 || !IsPeerSource(sys_->Peers.At(static_cast<std::size_t>(index)), from.address)) {
    return -1;
  }
  return index;
}

void ClientCore::OnRegisterReply(const TControlDatagram& datagram) {
  registration_->OnRegisterReply(datagram);
}

void ClientCore::OnAnnounce(const TControlDatagram& datagram) {
  liveness_->HandleAnnouncement(datagram);
}

void ClientCore::OnChannelName(const TControlDatagram& datagram) {
  switcher_->OnChannelName(datagram);
}

void ClientCore::OnPrivateChannel(const TControlDatagram& datagram) {
  private_->OnReply(datagram);
}

void ClientCore::OnWrongVersion() {
  services_.notices.ShowWrongVersion();
}

bool ClientCore::SwitchChannel(TDirection direction) {
  if (!switcher_ || terminated_) return false;
  return switcher_->SwitchChannel(direction);
}

bool ClientCore::ReplyMayCome() const {
  if (terminated_) return false;
  if (timers_ && timers_->Reg.Enabled() && !sys_->Record.PrivateOnly) return true;
  if (private_->Asking()) return true;
  const auto& last = context_->last_request;
  return last && runtime_.now() - *last < kReplyGrace;
}

void ClientCore::ClickPrivateLight(int slot) {
  if (private_ && !terminated_) private_->Click(slot);
}

void ClientCore::ShowAliasAndHints() {
  views_.user_name = sys_->Record.UserName.str();
  views_.changes.Report("UserName", views_.user_name);
  views_.changes.Report("ShowHints", sys_->Record.ShowHints ? "on" : "off");
}

void ClientCore::ConfigClosed() {
  if (sys_) ShowAliasAndHints();
}

bool ClientCore::ConfigConfirmed() {
  if (!registration_ || terminated_) return false;
  registration_->Restart();
  private_->ResetAfterConfig();
  const QString photo_file = QString::fromStdString(sys_->SettingsFile.ProfilePhotoFile());
  if (const auto failure = photo_.StoreAs(photo_file)) {
    ShowStatus("Profile photo not saved: " + *failure);
    return false;
  }
  switcher_->KeyCipherFromCurrentRow();
  if (foot_switch_) foot_switch_->Start();
  return true;
}

void ClientCore::CloseFirewallMessage(bool dont_show_again) {
  if (!probe_ || terminated_) return;
  probe_->CloseFirewallMessage(dont_show_again, [this] { sys_->SettingsFile.SaveSettings(); });
}

void ClientCore::ShowStatus(std::string text) {
  views_.status.Show(std::move(text));
  if (timers_ && !terminated_) {
    timers_->MsgTimer.SetEnabled(false);
    timers_->MsgTimer.SetEnabled(true);
  }
}

void ClientCore::SetMicrophone(bool open) {
  if (!audio_) return;
  if (open) {
    audio_->OpenMicrophone();
  } else {
    audio_->CloseMicrophone();
  }
  sys_->Record.MicOpen = open;
  views_.channel.SetEnabled(open);
}

void ClientCore::PressTalk() {
  if (transmitter_ && !terminated_) transmitter_->BtnTalkMouseDown();
}

void ClientCore::ReleaseTalk() {
  if (transmitter_ && !terminated_) transmitter_->BtnTalkMouseUp();
}

void ClientCore::ToggleVox() {
  if (transmitter_ && !terminated_) transmitter_->BtnVOXClick();
}

void ClientCore::ToggleMute() {
  if (transmitter_ && !terminated_) transmitter_->BtnMuteClick();
}

std::string ClientCore::LocalAddress() {
  return corvane::LocalAddress(runtime_, options_.bind_address);
}

void ClientCore::Exit() {
  if (closed_ || terminated_) return;
  Guarded([&] { SetMicrophone(false); });
  Close();
}

void ClientCore::Close(std::optional<std::pair<std::int32_t, std::int32_t>> window_position) {
  if (closed_ || terminated_ || !sys_) return;
  closed_ = true;
  runtime_.setIdleStep({});
  if (timers_) timers_->StopAll();
  Guarded([&] { liveness_->LeaveAllPeers(); });
  Guarded([&] { registration_->SendLogoff(); });
  if (window_position) {
    sys_->Record.Left = window_position->first;
    sys_->Record.Top = window_position->second;
  }
  Guarded([&] { sys_->SettingsFile.SaveSettings(); });
  // The timers stop and the sockets close now; the modules themselves are freed with the
  // core, since the close may run inside a handler that still holds the session lock.
  Terminate(0);
}

void ClientCore::Fatal(std::string_view message) {
  services_.notices.ShowMessage(message);
  Terminate(1);
}

void ClientCore::Terminate(int exit_status) {
  if (terminated_) return;
  terminated_ = true;
  exit_status_ = exit_status;
  Quiet();
  // From the loop, so that a program whose start already failed ends once its loop runs.
  runtime_.post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock() && terminate_handler_) terminate_handler_(exit_status_);
  });
}

void ClientCore::SetTerminateHandler(std::function<void(int)> handler) {
  terminate_handler_ = std::move(handler);
}

void ClientCore::Quiet() {
  runtime_.setIdleStep({});
  if (timers_) timers_->StopAll();
  if (socket_) {
    socket_->SetHandler(nullptr);
    socket_->Close();
  }
  if (audio_) audio_->Close();
  // Whatever ends the client, the radio's lines drop and the foot switch lets go.
  if (radio_) radio_->ReleaseRadio();
  if (foot_switch_) foot_switch_->Stop();
}

void ClientCore::FreeModules() {
  // Timers, Audio, Socket, Sys; the session parts that use them go with the timers.
  transmitter_.reset();
  receiver_.reset();
  radio_.reset();
  foot_switch_.reset();
  timers_.reset();
  if (context_) context_->timers = {};
  probe_.reset();
  private_.reset();
  switcher_.reset();
  liveness_.reset();
  registration_.reset();
  audio_.reset();
  socket_.reset();
  context_.reset();
  sys_.reset();
}

}  // namespace corvane
