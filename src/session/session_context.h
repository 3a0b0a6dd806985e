#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "app/sys_record.h"
#include "features/lb_des.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/timer.h"
#include "protocol/control_socket.h"
#include "protocol/server_endpoint.h"
#include "session/channel_table.h"
#include "session/peer_services.h"
#include "session/peer_table.h"
#include "shell/notices.h"
#include "shell/sound_player.h"
#include "shell/view_state.h"
#include "voice/audio_module.h"

namespace corvane {

// What the session parts are given from outside: sound, notices, the factories of a new
// peer's voice chain and chat window (null: none), and the local time for log rows.
struct SessionServices {
  SoundPlayer& sounds;
  Notices& notices;
  PeerVoiceChainFactory* voice = nullptr;
  PeerChatFactory* chat = nullptr;
  std::function<std::string()> clock_text;
};

// The session timers the session parts start and stop; null until the timer module exists.
struct SessionTimerRefs {
  TTimer* Reg = nullptr;
  std::array<TTimer*, 3> PrivChannel{};
  TTimer* Stun = nullptr;
  TTimer* MsgTimer = nullptr;
};

// Everything the session parts share for one client. The members refer to objects the
// client core owns.
struct SessionContext {
  Runtime& runtime;
  TSysRecord& sys;
  TChannelControl& channels;
  PeerTable& peers;
  std::recursive_mutex& lock;
  ServerEndpoint& server;
  TSocket& socket;
  TAudio& audio;
  ViewState& views;
  SessionServices& services;
  std::function<std::string()> local_address;  // LocalAddress()
  SessionTimerRefs timers{};
  // When a request last went to the server that a reply could answer by making a channel
  // selectable (registration, private channel, channel name).
  std::optional<Millis> last_request;

  TLbDES& cipher() { return audio.LbDES; }
  bool SendToServer(std::span<const std::uint8_t> datagram) {
    return socket.SendToServer(datagram);
  }
  void NoteRequest() { last_request = runtime.now(); }
  bool SendToPeer(std::span<const std::uint8_t> datagram, std::optional<Ipv4> address,
                  std::int32_t port) {
    if (!address || port <= 0 || port > 65535) return false;
    return audio.SendTo(datagram, Endpoint{*address, static_cast<std::uint16_t>(port)});
  }
};

inline void EnableTimer(TTimer* timer, bool enabled) {
  if (timer != nullptr) timer->SetEnabled(enabled);
}

}  // namespace corvane
