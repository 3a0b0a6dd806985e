#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/client_core.h"
#include "features/peer_features.h"
#include "platform/runtime/timer.h"

namespace corvane {

// What corvane-headless does with text chat and profiles: prints every line received as
// "Chat" "<alias>: <text>" and every profile received as "Profile" "<alias> <fields>", and,
// once the client is on its channel (`channel`, 0: the one start-up lands on), says a line
// to and asks the profile of each peer listed there, once per peer.
class PeerActions {
 public:
  using Print = std::function<void(std::string_view what, std::string_view value)>;

  // `core` and `features` must outlive the actions.
  PeerActions(ClientCore& core, PeerFeatures& features, Print print, int channel,
              std::optional<std::string> say, bool ask_profiles);

  // The printed form of a profile, after "Profile".
  static std::string ProfileLine(const TProfileDatagram& profile, const QImage& photo);

 private:
  void Tick();

  ClientCore& core_;
  PeerFeatures& features_;
  Print print_;
  int channel_;
  std::optional<std::string> say_;
  bool ask_profiles_;
  std::set<std::string> said_;   // ClientIDs
  std::set<std::string> asked_;  // ClientIDs
  TTimer poll_;
};

}  // namespace corvane
