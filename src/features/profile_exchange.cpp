/*
 * Carries profiles between clients. RequestProfile sends a request and stamps in asked_ when the
 * peer was asked. AnswerProfileRequest answers a known peer at most once per kAnswerInterval with
 * the own fields and photo. ShowProfile accepts an answer only from a peer asked within
 * kAnswerWait, decodes its photo and hands it to that peer's single window and to the listener.
 * Both time maps are pruned by Forget before each insert.
 */
#include "features/profile_exchange.h"

#include "features/profile_photo.h"
#include "protocol/client_datagrams.h"
#include "shell/app_data.h"

namespace corvane {

ProfileExchange::ProfileExchange(ClientCore& core, PhotoSource own_photo)
    : core_(core), own_photo_(std::move(own_photo)) {
  // The lambda looks up the application data folder through core_ at each answer rather than once
  // here, so a changed folder or photo file shows in the next answer.
  if (!own_photo_) {
    own_photo_ = [this] {
      return ProfilePhotoForAnswer(ProfilePhotoFile(core_.Sys().AppDataFolder));
    };
  }
}

// Drops every entry at least `age` old: with age 5000 ms, an entry stamped at 1000 is gone once
// now reaches 6000.
void ProfileExchange::Forget(std::map<std::string, Millis>& times, Millis age) {
  const Millis now = core_.GetRuntime().now();
  std::erase_if(times, [&](const auto& entry) { return now - entry.second >= age; });
}

bool ProfileExchange::RequestProfile(const TClient& peer) {
  // Checked before the lock is taken; a stopped or ending core sends nothing and records nothing.
  if (!core_.Started() || core_.Terminated()) return false;
  std::lock_guard guard(core_.SessionLock());
  const TSysRecord& sys = core_.Sys();
  const TDatagram request = MakeProfileRequest(sys.ClientID.view(), core_.Channels().Current,
                                               core_.Channels().EncryptedMode, sys.PeerPort);
  // Where voice goes: a peer behind this client's own public address is reached at its LAN
  // address.
  if (!core_.Context().SendToPeer(request, PeerDestination(peer, sys.PublicAddress.view()),
                                  peer.Port)) {
    return false;
  }
  // Only a request that went out is recorded; asking the same peer again overwrites its stamp and
  // restarts its 30 s window.
  Forget(asked_, kAnswerWait);
  asked_[peer.ClientID.str()] = core_.GetRuntime().now();
  return true;
}

void ProfileExchange::AnswerProfileRequest(const TPeerDatagram& request, const Endpoint& from) {
  const int index = core_.Peers().FindPeer(request.ClientID.view());
  if (index < 0) return;
  const TClient& peer = core_.Peers().At(static_cast<std::size_t>(index));
  // Unknown peers and sources that are none of the peer's addresses get no answer, as the answer
  // is far larger than the request.
  if (!IsPeerSource(peer, from.address)) return;
  Forget(answered_, kAnswerInterval);
  // try_emplace fails while a stamp younger than kAnswerInterval survives Forget, so a second
  // request within 5 s is ignored. The stamp is set before encoding, so an answer that fails to
  // encode still counts.
  if (!answered_.try_emplace(peer.ClientID.str(), core_.GetRuntime().now()).second) return;

  const TSysRecord& sys = core_.Sys();
  const auto answer = EncodeProfileDatagram(TProfileDatagram{.UserName = sys.UserName,
                                                             .FirstName = sys.FirstName,
                                                             .LastName = sys.LastName,
                                                             .Country = sys.Country,
                                                             .Gender = sys.Gender,
                                                             .Caption = sys.Caption,
                                                             .Photo = own_photo_()});
  // The answer goes back through the audio socket to the endpoint the request came from; a failed
  // encoding sends nothing.
  if (answer) core_.Audio().SendTo(*answer, from);
}

int ProfileExchange::AskedPeerAt(const Endpoint& from) const {
  const Millis now = core_.GetRuntime().now();
  int found = -1;
  // When several asked peers match the address, the most recently asked wins. latest starts at -1
  // so any stamp beats it, and `<= latest` keeps the earlier index on a tie.
  Millis latest{-1};
  const PeerTable& peers = core_.Peers();
  for (std::size_t i = 0; i < peers.Count(); ++i) {
    const TClient& peer = peers.At(i);
    const auto asked = asked_.find(peer.ClientID.str());
    if (asked == asked_.end() || now - asked->second >= kAnswerWait) continue;
    if (!IsPeerSource(peer, from.address) || asked->second <= latest) continue;
    found = static_cast<int>(i);
    latest = asked->second;
  }
  return found;
}

void ProfileExchange::ShowProfile(const TProfileDatagram& profile, const Endpoint& from) {
  const int index = AskedPeerAt(from);
  if (index < 0) return;
  const auto photo = DecodeProfilePhoto(profile.Photo);
  if (!photo) return;  // not a picture: the profile is dropped
  const TClient& peer = core_.Peers().At(static_cast<std::size_t>(index));
  const std::string id = peer.ClientID.str();

  if (view_factory_) {
    // operator[] inserts an empty slot for a new peer; below it is either filled by the factory or
    // erased again.
    auto& window = windows_[id];
    if (!window) {
      // The close callback may run after the exchange is gone; alive_ dies with it, so the weak
      // pointer then fails to lock and windows_ is left alone.
      window = view_factory_([this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) windows_.erase(id);
      });
    }
    if (window) {
      window->ShowProfile(profile, *photo);
    } else {
      windows_.erase(id);
    }
  }
  // The listener hears every accepted profile, whether or not a window factory is set.
  if (listener_) listener_(peer, profile, *photo);
  core_.ShowStatus("Profile Received");
}

}  // namespace corvane
