#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/client_core.h"
#include "protocol/peer_datagram.h"
#include "protocol/profile_datagram.h"
#include "session/peer.h"

namespace corvane {

// A window that shows a received profile.
class ProfileView {
 public:
  virtual ~ProfileView() = default;
  // Fills the fields and the photo (a null image: none) and shows the window.
  virtual void ShowProfile(const TProfileDatagram& profile, const QImage& photo) = 0;
};

// Profiles between clients: a request to a peer, the answer with the own profile and photo,
// and the answer shown in a window of that peer's.
//
// Answers are large (20232 bytes for a 208-byte request), so a request is answered only
// when it names a known peer and comes from one of that peer's addresses, and at most once
// every 5 seconds per peer. An answer is shown only when it comes from a peer this client
// asked within the last 30 seconds; each peer has at most one profile window.
class ProfileExchange {
 public:
  static constexpr Millis kAnswerInterval{5000};
  static constexpr Millis kAnswerWait{30000};

  // Makes a peer's profile window; `closed` is to be called when the user closes it, and
  // releases it. Empty: no windows.
  using ViewFactory = std::function<std::unique_ptr<ProfileView>(std::function<void()> closed)>;
  // Every profile shown, with the peer that sent it.
  using ProfileListener = std::function<void(const TClient& peer, const TProfileDatagram& profile,
                                             const QImage& photo)>;
  // The own photo as JPEG bytes, read when an answer is sent; empty: no photo.
  using PhotoSource = std::function<std::vector<std::uint8_t>()>;

  // `core` must outlive the exchange. Without a photo source the profile photo file of the
  // application data folder is read.
  explicit ProfileExchange(ClientCore& core, PhotoSource own_photo = {});

  void SetViewFactory(ViewFactory factory) { view_factory_ = std::move(factory); }
  void SetProfileListener(ProfileListener listener) { listener_ = std::move(listener); }

  // Asks the peer for its profile. False when the request could not be sent.
  bool RequestProfile(const TClient& peer);
  // A dgProfileRequest from `from`.
  void AnswerProfileRequest(const TPeerDatagram& request, const Endpoint& from);
  // A profile datagram from `from`.
  void ShowProfile(const TProfileDatagram& profile, const Endpoint& from);

  std::size_t WindowCount() const { return windows_.size(); }

 private:
  // The peer that sent an answer from `from`, among those asked in time; -1 for none.
  int AskedPeerAt(const Endpoint& from) const;
  void Forget(std::map<std::string, Millis>& times, Millis age);

  ClientCore& core_;
  PhotoSource own_photo_;
  ViewFactory view_factory_;
  ProfileListener listener_;
  std::map<std::string, Millis> asked_;     // ClientID: when this client asked it
  std::map<std::string, Millis> answered_;  // ClientID: when it was last answered
  std::map<std::string, std::unique_ptr<ProfileView>> windows_;  // by ClientID
  // Lives as long as the exchange: a window closed later finds nothing to release.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corvane
