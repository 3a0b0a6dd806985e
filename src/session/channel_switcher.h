#pragma once

#include <functional>

#include "protocol/control_datagram.h"
#include "session/liveness.h"
#include "session/registration.h"
#include "session/session_context.h"

namespace corvane {

// Moving between channels: the search for the next or previous selectable channel, what a
// switch does to the peers, the channel cipher and the server, the channel display, and
// the channel names the server sends.
class ChannelSwitcher {
 public:
  // How long the search waits for an event at a time when a full pass found nothing.
  static constexpr Millis kSearchWait{1000};

  struct Hooks {
    // Whether a reply that could make a channel selectable may still arrive.
    std::function<bool()> reply_may_come;
    // No channel can be selected: the fatal message and the end of the program.
    std::function<void()> no_channel;
    // Whether the client has ended (closed, or failed) while the switch let events run: the
    // switch then stops where it is, sends nothing more and shows no message.
    std::function<bool()> ended;
  };

  ChannelSwitcher(SessionContext& context, Registration& registration, Liveness& liveness,
                  Hooks hooks)
      : c_(context), registration_(registration), liveness_(liveness), hooks_(std::move(hooks)) {}

  // Switches to the next or previous selectable channel. False when none can be found (the
  // no_channel hook has then run and Current is 0) or when the client ended on the way. A
  // switch asked for while another one searches is ignored.
  bool SwitchChannel(TDirection direction);
  void ShowChannel(std::int32_t n);
  void SendChannelNameRequest(std::int32_t n);
  void OnChannelName(const TControlDatagram& reply);
  // Keys the channel cipher from the current channel's row and sets EncryptedMode to the
  // row's Encrypted (the default pass phrase on a plain channel).
  void KeyCipherFromCurrentRow();

  bool Searching() const { return searching_; }

 private:
  std::optional<std::int32_t> Search(TDirection direction);
  // Lets pending events run; false when the client ended meanwhile.
  bool LetEventsRun();
  bool Ended() const { return hooks_.ended && hooks_.ended(); }

  SessionContext& c_;
  Registration& registration_;
  Liveness& liveness_;
  Hooks hooks_;
  bool searching_ = false;
};

}  // namespace corvane
