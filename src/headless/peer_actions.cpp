/*
 * Turns received chat lines and profiles into printed lines, and polls the peer table to send one
 * chat line and one profile request to each peer on the client's channel. The constructor installs
 * both listeners and the poll callback. The poll timer's flag is set only when there is a line to
 * say or profiles to ask. Each Tick walks the peer table under the session lock. The said_ and
 * asked_ sets of ClientIDs record only successes, so a failed send or request is tried again on a
 * later tick.
 */
#include "headless/peer_actions.h"

#include "shell/country_table.h"

namespace corvane {
namespace {

// Time between walks of the peer table, four a second.
constexpr Millis kPollInterval{250};

}  // namespace

PeerActions::PeerActions(ClientCore& core, PeerFeatures& features, Print print, int channel,
                         std::optional<std::string> say, bool ask_profiles)
    : core_(core),
      features_(features),
      print_(std::move(print)),
      channel_(channel),
      say_(std::move(say)),
      ask_profiles_(ask_profiles),
      poll_(core.GetRuntime(), kPollInterval, say_.has_value() || ask_profiles) {
  // The peer's name and the chat text are 8-bit text and are converted to UTF-8 only for printing.
  features_.Chat().SetLineListener([this](const TClient& peer, std::string_view text) {
    print_("Chat", Latin1ToUtf8(peer.UserName.str() + ": " + std::string(text)));
  });
  features_.Profiles().SetProfileListener(
      [this](const TClient&, const TProfileDatagram& profile, const QImage& photo) {
        print_("Profile", ProfileLine(profile, photo));
      });
  poll_.OnTimer = [this] { Tick(); };
}

std::string PeerActions::ProfileLine(const TProfileDatagram& profile, const QImage& photo) {
  std::string line = profile.UserName.str();
  const std::pair<const char*, std::string_view> fields[] = {{"first", profile.FirstName.view()},
                                                             {"last", profile.LastName.view()},
                                                             {"country", profile.Country.view()},
                                                             {"gender", profile.Gender.view()},
                                                             {"caption", profile.Caption.view()}};
  for (const auto& [name, value] : fields) {
    line += std::string(" ") + name + " \"" + std::string(value) + "\"";
  }
  // A null image prints "photo none"; otherwise its size prints, e.g. "photo 96x96".
  line += " photo " + (photo.isNull()
                           ? std::string("none")
                           : std::to_string(photo.width()) + "x" + std::to_string(photo.height()));
  return Latin1ToUtf8(line);
}

void PeerActions::Tick() {
  if (!core_.Started() || core_.Terminated()) return;
  const std::int32_t current = core_.Channels().Current;
  // Acts only once the client is on a channel (Current above 0) and, when a channel was asked for,
  // only on that one; e.g. with channel_ 5 and Current 2 the tick does nothing and waits.
  if (current <= 0 || (channel_ > 0 && current != channel_)) return;
  std::lock_guard guard(core_.SessionLock());
  PeerTable& peers = core_.Peers();
  for (std::size_t i = 0; i < peers.Count(); ++i) {
    TClient& peer = peers.At(i);
    if (peer.Channel != current) continue;
    const std::string id = peer.ClientID.str();
    PeerChatModel* chat = TextChat::ChatOf(peer);
    // A peer without a chat model is skipped for now, and its ID is added only after SendChatLine
    // reports success.
    if (say_ && chat != nullptr && !said_.contains(id)) {
      chat->SetChatPeer(peer.PublicAddress.view(), peer.Port);
      if (features_.Chat().SendChatLine(*chat, *say_)) said_.insert(id);
    }
    if (ask_profiles_ && !asked_.contains(id)) {
      // A failed request leaves the ID out of asked_, so the request is sent again on the next
      // tick.
      if (features_.Profiles().RequestProfile(peer)) asked_.insert(id);
    }
  }
}

}  // namespace corvane
