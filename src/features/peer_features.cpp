/*
 * Wires text chat and profile exchange into the client core: the constructor registers chat_ as
 * the chat factory and this object as datagram hooks, and each hook passes its datagram straight
 * to chat_ or profiles_.
 */
#include "features/peer_features.h"

namespace corvane {

PeerFeatures::PeerFeatures(ClientCore& core, ProfileExchange::PhotoSource own_photo)
    : core_(core), chat_(core), profiles_(core, std::move(own_photo)) {
  core_.SetChatFactory(&chat_);
  core_.SetPeerHooks(this);
}

PeerFeatures::~PeerFeatures() {
  // Unregisters first, so the core keeps no pointer to this object or to chat_ while the members
  // are destroyed.
  core_.SetPeerHooks(nullptr);
  core_.SetChatFactory(nullptr);
}

void PeerFeatures::OnText(const TPeerDatagram& datagram, const Endpoint& /*from*/) {
  chat_.ShowChatLine(datagram);
}

void PeerFeatures::OnProfileRequest(const TPeerDatagram& datagram, const Endpoint& from) {
  profiles_.AnswerProfileRequest(datagram, from);
}

void PeerFeatures::OnProfile(const TProfileDatagram& profile, const Endpoint& from) {
  profiles_.ShowProfile(profile, from);
}

}  // namespace corvane
