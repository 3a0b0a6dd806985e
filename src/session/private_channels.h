#pragma once

#include <array>
#include <optional>
#include <string>

#include "protocol/control_datagram.h"
#include "session/channel_switcher.h"
#include "session/session_context.h"

namespace corvane {

// The three private channel slots: their codes are resolved by the server (up to ten
// requests a second apart), a reply opens the channel's row and lights the slot's light,
// and a click on a lit light switches there.
class PrivateChannels {
 public:
  static constexpr int kSlots = 3;

  PrivateChannels(SessionContext& context, ChannelSwitcher& switcher)
      : c_(context), switcher_(switcher) {}

  // Slot k (1 to 3): its code and pass phrase settings.
  const std::string& Code(int k) const;
  const std::string& PassPhrase(int k) const;

  // Request timer k's tick.
  void Tick(int k);
  void OnReply(const TControlDatagram& reply);
  // Light k clicked.
  void Click(int k);
  // After the configuration dialog is confirmed and its codes stored: every slot asks
  // again. Registration restarts first and the channel cipher is keyed afterwards; the
  // caller does both.
  void ResetAfterConfig();
  // After the channel table has been filled afresh (the start-up step): the rows of the
  // answers already taken are set again, since their lights stay lit and their codes are
  // not asked for again.
  void ReapplyAnswers();

  void SendPrivateChannelRequest(const std::string& code);
  // Whether some slot still asks (a code, its light dark and its timer running).
  bool Asking() const;
  int RequestCount(int k) const { return counts_.at(static_cast<std::size_t>(k - 1)); }

 private:
  SessionContext& c_;
  ChannelSwitcher& switcher_;
  std::array<int, kSlots> counts_{};
  // Each slot's last answer since the last reset.
  std::array<std::optional<TControlDatagram>, kSlots> answers_;
};

}  // namespace corvane
