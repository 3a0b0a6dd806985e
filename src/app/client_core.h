#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/sys_module.h"
#include "app/timers.h"
#include "features/foot_switch.h"
#include "features/radio_link.h"
#include "platform/runtime/runtime.h"
#include "platform/serial/serial_port.h"
#include "platform/store/environment.h"
#include "platform/store/settings_store.h"
#include "platform/wave/wave_device.h"
#include "protocol/control_socket.h"
#include "protocol/server_endpoint.h"
#include "session/channel_switcher.h"
#include "session/channel_table.h"
#include "session/liveness.h"
#include "session/nat_probe.h"
#include "session/peer_hooks.h"
#include "session/private_channels.h"
#include "session/registration.h"
#include "session/session_context.h"
#include "shell/notices.h"
#include "shell/profile_photo.h"
#include "shell/sound_player.h"
#include "shell/view_state.h"
#include "voice/audio_module.h"
#include "voice/peer_voice.h"
#include "voice/voice_constants.h"
#include "voice/voice_receiver.h"
#include "voice/voice_transmitter.h"

namespace corvane {

inline constexpr std::string_view kNoServerPortMessage =
    "Corvane was unable to open it's server Port";
inline constexpr std::string_view kNoChannelsMessage = "Unable to establish Channels";

struct ClientCoreOptions {
  // The settings section (SettingsSection of the executable's name).
  std::string settings_section = "Corvane";
  // The server for this run instead of the ServerHost setting (which is left as stored).
  std::optional<std::string> server_host;
  // The local address both sockets bind to; empty: every address.
  std::string bind_address;
  std::uint16_t control_port = kClientControlPort;
  std::uint16_t server_control_port = kServerControlPort;
  std::uint16_t server_probe_port = kServerProbePort;
  // The environment the settings look in; null: this process's.
  EnvLookup env;
  // Local time of the event log rows; null: the system's local time as hh:mm:ss.
  std::function<std::string()> clock_text;
};

// What the client needs from the program around it. Every pointer may be null; what it
// points to must outlive the core.
struct ClientCoreServices {
  SoundPlayer& sounds;
  Notices& notices;
  // Makes each peer's voice chain; null: the client's own decoder and player on `wave`.
  PeerVoiceChainFactory* voice = nullptr;
  PeerChatFactory* chat = nullptr;
  // The sound card: the microphone and one output stream per peer (QtWaveDevices in the
  // programs, SimWaveDevices in world tests). Null: nothing is captured or played.
  WaveDevices* wave = nullptr;
  // The radio link's port (QtSerialPort, FakeSerialPort). Null: there is no radio link and
  // voice never keys.
  SerialPort* serial = nullptr;
  // The foot switch's port (the PttSwitchPort setting names the device). Null: no foot switch.
  SerialPort* foot_switch = nullptr;
};

// One client: the modules (TSys, TAudio, TSocket, TTimers), the channel table, the session
// parts and the view state, on one Runtime. A program drives it in a few lines:
//
//   ClientCore core(runtime, store, {sounds, notices}, options);
//   core.Views().changes.SetListener(print);
//   core.SetTerminateHandler([&](int status) { app.exit(status); });
//   core.Start();
//   app.exec();   // the terminate handler runs from the loop, also for a fatal start
//
// and ends it with Exit() (the exit button) or Close() (the window closed otherwise).
// Several clients may run on one process's runtimes: nothing is shared between them.
class ClientCore : private ControlHandler {
 public:
  ClientCore(Runtime& runtime, SettingsStore& store, ClientCoreServices services,
             ClientCoreOptions options);
  ~ClientCore() override;
  ClientCore(const ClientCore&) = delete;
  ClientCore& operator=(const ClientCore&) = delete;

  // The program entry: creates the modules, opens the control socket (or shows the fatal
  // message and ends), sets voice activation, loads the settings and starts the timers.
  void Start();
  // The exit button or tray menu "Exit": closes the microphone, then Close().
  void Exit();
  // The close handler: goodbye to every peer, log-off, window position and settings
  // stored, timers stopped and sockets closed; then the program ends with status 0.
  // `window_position` is the main window's Left and Top, when there is a window.
  void Close(std::optional<std::pair<std::int32_t, std::int32_t>> window_position = {});
  // Ends the program without the close handler: everything stops at once, nothing more is
  // sent and the settings are not saved (fatal messages, the wrong-version notice closed).
  void Terminate(int exit_status);

  // Called once, from the loop, when the program is to end.
  void SetTerminateHandler(std::function<void(int exit_status)> handler);
  bool Terminated() const { return terminated_; }
  int ExitStatus() const { return exit_status_; }

  // What the windows do.
  void NextChannel() { SwitchChannel(TDirection::Next); }
  void PreviousChannel() { SwitchChannel(TDirection::Previous); }
  void ClickPrivateLight(int slot);
  // After the configuration dialog copied its fields into the settings: registration
  // restarts, the private channels are forgotten and asked for again, the profile photo is
  // stored (or its file deleted), and the channel cipher is keyed for the current channel.
  // When the photo cannot be stored, the status line says why, the cipher is left as it was
  // and the result is false: the dialog stays open.
  bool ConfigConfirmed();
  // The configuration dialog closed, by Ok or by Cancel: the main window shows the alias and
  // the hint setting anew.
  void ConfigClosed();
  void CloseFirewallMessage(bool dont_show_again);
  void SetEventLogVisible(bool visible) { views_.log.SetVisible(visible); }
  void ShowStatus(std::string text);
  void SetMicrophone(bool open);
  // The voice buttons: the talk button pressed and released (any mouse button), the VOX
  // button ("VOX is On"/"VOX is Off") and the mute button.
  void PressTalk();
  void ReleaseTalk();
  void ToggleVox();
  void ToggleMute();
  // Every decoded block of every peer's voice, with the peer's ClientID (headless echo,
  // recorders). Set it before Start or any time after; empty: none.
  void SetDecodedVoiceHandler(DecodedVoiceHandler handler) { decoded_voice_ = std::move(handler); }
  // Later parts of the client act on voice, text and profiles through these.
  void SetPeerHooks(PeerDatagramHooks* hooks) { peer_hooks_ = hooks; }
  // Makes the chat of each peer announced from now on, instead of the services' factory.
  void SetChatFactory(PeerChatFactory* chat) { session_services_.chat = chat; }

  // State, for the windows, the later parts of the client and tests. The modules exist
  // from Start() to Close().
  ViewState& Views() { return views_; }
  // The user's own profile photo: the configuration dialog's photo box, and what profile
  // answers carry. Filled from the profile photo file when the settings load.
  ProfilePhoto& Photo() { return photo_; }
  Runtime& GetRuntime() { return runtime_; }
  TSysRecord& Sys() { return sys_->Record; }
  TChannelControl& Channels() { return channels_; }
  PeerTable& Peers() { return sys_->Peers; }
  std::recursive_mutex& SessionLock() { return sys_->SessionLock; }
  TAudio& Audio() { return *audio_; }
  TSocket& Socket() { return *socket_; }
  TTimers& Timers() { return *timers_; }
  ServerEndpoint& Server() { return server_; }
  SessionContext& Context() { return *context_; }
  Registration& GetRegistration() { return *registration_; }
  ChannelSwitcher& Switcher() { return *switcher_; }
  PrivateChannels& Private() { return *private_; }
  Liveness& Peering() { return *liveness_; }
  VoiceTransmitter& Transmitter() { return *transmitter_; }
  VoiceReceiver& Receiver() { return *receiver_; }
  // Null when the program gave no serial port.
  TRadioLink* RadioLink() { return radio_.get(); }
  // Null when the program gave no foot switch port.
  TFootSwitch* FootSwitch() { return foot_switch_.get(); }
  bool Started() const { return sys_ != nullptr; }
  // Whether the voice buttons do anything now: the start has made the voice path (a fatal
  // message during the start shows before it has) and the client has not ended or closed.
  bool VoiceButtonsReady() const {
    return transmitter_ != nullptr && timers_ != nullptr && !terminated_ && !closed_;
  }

  // The address sent as LanAddress.
  std::string LocalAddress();

 private:
  // ControlHandler: the server's answers.
  void OnRegisterReply(const TControlDatagram& datagram) override;
  void OnAnnounce(const TControlDatagram& datagram) override;
  void OnChannelName(const TControlDatagram& datagram) override;
  void OnPrivateChannel(const TControlDatagram& datagram) override;
  void OnWrongVersion() override;

  void CreateSession();
  void WireTimers();
  void StartupTimer();
  void RefreshSettingsViews();
  void ShowAliasAndHints();
  void FirewallCheckTimer();
  void IdleStep();
  void PeerUDPRead(std::span<const std::uint8_t> data, const Endpoint& from);
  // The index of the peer a dgAlive, dgLeave, dgVoice or dgText names, when it is known and
  // the datagram comes from one of its addresses; -1 otherwise (the datagram is then dropped
  // unread).
  int NamedPeer(const TPeerDatagram& datagram, const Endpoint& from) const;
  bool SwitchChannel(TDirection direction);
  bool ReplyMayCome() const;
  void Fatal(std::string_view message);
  void Quiet();
  void FreeModules();
  void CreateVoice();

  Runtime& runtime_;
  SettingsStore& store_;
  ClientCoreServices services_;
  ClientCoreOptions options_;
  SessionServices session_services_;
  ViewState views_;
  ProfilePhoto photo_;
  TChannelControl channels_;
  ServerEndpoint server_;
  DecodedVoiceHandler decoded_voice_;
  std::unique_ptr<PeerVoiceFactory> own_voice_factory_;

  std::unique_ptr<TSys> sys_;
  std::unique_ptr<TAudio> audio_;
  std::unique_ptr<TSocket> socket_;
  std::unique_ptr<SessionContext> context_;
  std::unique_ptr<Registration> registration_;
  std::unique_ptr<Liveness> liveness_;
  std::unique_ptr<ChannelSwitcher> switcher_;
  std::unique_ptr<PrivateChannels> private_;
  std::unique_ptr<NatProbe> probe_;
  std::unique_ptr<TTimers> timers_;
  std::unique_ptr<TRadioLink> radio_;
  std::unique_ptr<TFootSwitch> foot_switch_;
  std::unique_ptr<VoiceTransmitter> transmitter_;
  std::unique_ptr<VoiceReceiver> receiver_;

  // Lives as long as the core: work it posts does nothing once the core is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  PeerDatagramHooks* peer_hooks_ = nullptr;
  std::function<void(int)> terminate_handler_;
  bool terminated_ = false;
  bool closed_ = false;
  int exit_status_ = 0;
  bool main_window_shown_ = false;
};

}  // namespace corvane
