#pragma once

#include "app/client_core.h"
#include "features/profile_exchange.h"
#include "features/text_chat.h"
#include "session/peer_hooks.h"

namespace corvane {

// Text chat and profiles on one client: made after the core and before it starts, it gives
// the core each new peer's chat and takes the peer socket's text and profile traffic.
// Destroy it before the core.
class PeerFeatures : public PeerDatagramHooks {
 public:
  // `core` must outlive the features; see ProfileExchange for `own_photo`.
  explicit PeerFeatures(ClientCore& core, ProfileExchange::PhotoSource own_photo = {});
  ~PeerFeatures() override;
  PeerFeatures(const PeerFeatures&) = delete;
  PeerFeatures& operator=(const PeerFeatures&) = delete;

  TextChat& Chat() { return chat_; }
  ProfileExchange& Profiles() { return profiles_; }

  void OnText(const TPeerDatagram& datagram, const Endpoint& from) override;
  void OnProfileRequest(const TPeerDatagram& datagram, const Endpoint& from) override;
  void OnProfile(const TProfileDatagram& profile, const Endpoint& from) override;

 private:
  ClientCore& core_;
  TextChat chat_;
  ProfileExchange profiles_;
};

}  // namespace corvane
