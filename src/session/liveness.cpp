/*
 * Keeps the shared peer table in step with server announcements and the peer-to-peer liveness
 * exchange. Announcements add or refresh peers and send openers; SendAliveToAll and OnAlive carry
 * the periodic exchange, Heard feeds each peer's PeerPath, and ExpirePeers drops the silent and
 * rejudges the rest. HandleAnnouncement, SendAliveToAll, LeaveAllPeers and ExpirePeers take
 * c_.lock themselves; the others take no lock.
 */
#include "session/liveness.h"

#include <memory>

#include "protocol/check_phrase.h"
#include "protocol/client_datagrams.h"

namespace corvane {
namespace {

// Compared in whole seconds: 30.999 s of silence keeps a peer, 31 s drops it.
constexpr std::int64_t kSilenceLimitSeconds = 30;

}  // namespace

void Liveness::HandleAnnouncement(const TControlDatagram& announcement) {
  std::lock_guard guard(c_.lock);
  const int i = c_.peers.FindPeer(announcement.ClientID.view());
  if (i < 0) {
    // A full table takes no one new; the peers in it keep their places.
    if (c_.peers.Count() < kMaxPeers) AddPeer(announcement);
    return;
  }
  TClient& peer = c_.peers.At(static_cast<std::size_t>(i));
  peer.Channel = announcement.Channel;
  peer.UserName = announcement.UserName;
  peer.PublicAddress = announcement.PublicAddress;
  peer.PortSpread = announcement.PortSpread;
  peer.EncryptedMode = announcement.EncryptedMode;
  // An announcement also refreshes LastSeen, so a peer the server keeps announcing is not expired
  // even when none of its own datagrams arrive.
  peer.LastSeen = c_.runtime.now();
  peer.Path.Announced(peer.LastSeen);
  // This opener goes only to the public address and the pinned Port, unlike AddPeer's, which
  // covers the whole spread at PeerDestination.
  c_.SendToPeer(kAckOpener, PeerPublicAddress(peer), peer.Port);
  c_.peers.UpdatePath(static_cast<std::size_t>(i), peer.LastSeen);
  // The line goes back to no key mark until the peer's next encrypted alive sets one.
  c_.peers.SetLine(static_cast<std::size_t>(i), MemberLine(peer.UserName.view(), TKeyMark::None));
}

void Liveness::AddPeer(const TControlDatagram& announcement) {
  auto made = std::make_unique<TClient>();
  made->Channel = announcement.Channel;
  made->ClientID = announcement.ClientID;
  made->UserName = announcement.UserName;
  made->PublicAddress = announcement.PublicAddress;
  made->LanAddress = announcement.LanAddress;
  made->PortSpread = announcement.PortSpread;
  made->EncryptedMode = announcement.EncryptedMode;
  made->Port = announcement.PeerPort;
  made->LastSeen = c_.runtime.now();
  made->Path = PeerPath(made->LastSeen);
  made->Path.Announced(made->LastSeen);
  if (c_.services.voice != nullptr) made->Voice = c_.services.voice->MakeVoiceChain(*made);
  if (c_.services.chat != nullptr) made->ChatWindow = c_.services.chat->MakeChat(*made);

  // A new peer's mark rests on its encrypted flag alone, before any check phrase has been
  // verified.
  const TKeyMark mark = made->EncryptedMode ? TKeyMark::Match : TKeyMark::None;
  TClient& peer =
      c_.peers.Insert(0, std::move(made), MemberLine(announcement.UserName.view(), mark));
  const auto destination = PeerDestination(peer, c_.sys.PublicAddress.view());
  ForEachPeerPort(peer, [&](std::uint16_t port) {
    if (c_.SendToPeer(kAckOpener, destination, port)) peer.Path.Sent(peer.LastSeen);
  });
  if (c_.sys.PlaySounds) c_.services.sounds.PlaySound(TSound::NewClient);
}

void Liveness::SendAliveToAll() {
  std::lock_guard guard(c_.lock);
  const TDatagram alive = MakeAlive(c_.sys.ClientID.view(), c_.channels.EncryptedMode, c_.cipher());
  const Millis now = c_.runtime.now();
  // By index: a send may let nothing run, but the table is read afresh on every turn.
  for (std::size_t i = 0; i < c_.peers.Count(); ++i) {
    TClient& peer = c_.peers.At(i);
    const auto destination = PeerDestination(peer, c_.sys.PublicAddress.view());
    ForEachPeerPort(peer, [&](std::uint16_t port) {
      // A failed send is still logged but does not count as sent for the path.
      if (c_.SendToPeer(alive, destination, port)) peer.Path.Sent(now);
      Log("SEND ACK", peer, port);
    });
    c_.peers.UpdatePath(i, now);
  }
}

void Liveness::OnAlive(const TPeerDatagram& alive, const Endpoint& from) {
  const int i = c_.peers.FindPeer(alive.ClientID.view());
  if (i < 0) return;
  TClient& peer = c_.peers.At(static_cast<std::size_t>(i));
  // An alive pins the peer's port: the spread drops to 0 and Port becomes the source port, so
  // later sends go to that one port.
  peer.PortSpread = 0;
  peer.Port = from.port;
  peer.LastSeen = c_.runtime.now();
  Log("Receive ACK", peer, peer.Port);
  if (!alive.Encrypted) {
    c_.peers.SetLine(static_cast<std::size_t>(i), MemberLine(peer.UserName.view(), TKeyMark::None));
    return;
  }
  const TCheckVerdict verdict = VerifyCheckPhrase(alive.CheckPhrase, c_.cipher());
  // An undecodable check phrase leaves the previous mark in place.
  if (verdict == TCheckVerdict::kUndecodable) return;
  const TKeyMark mark = verdict == TCheckVerdict::kMatch ? TKeyMark::Match : TKeyMark::Mismatch;
  c_.peers.SetLine(static_cast<std::size_t>(i), MemberLine(peer.UserName.view(), mark));
}

void Liveness::Heard(std::size_t index, Ipv4 source) {
  if (index >= c_.peers.Count()) return;
  TClient& peer = c_.peers.At(index);
  const Millis now = c_.runtime.now();
  // A peer whose two addresses are the same one (no translator in front of it) is direct.
  const bool on_lan =
      ParseIpv4(peer.PublicAddress.view()) != source && ParseIpv4(peer.LanAddress.view()) == source;
  // The mark follows at the next idle step, which judges every peer's path.
  peer.Path.Heard(now, on_lan);
}

void Liveness::OnLeave(const TPeerDatagram& leave) {
  const int i = c_.peers.FindPeer(leave.ClientID.view());
  // A leave for an unknown ClientID changes nothing and plays no sound.
  if (i < 0) return;
  c_.peers.Remove(static_cast<std::size_t>(i));
  if (c_.sys.PlaySounds) c_.services.sounds.PlaySound(TSound::Bye);
}

void Liveness::LeaveAllPeers() {
  std::lock_guard guard(c_.lock);
  const TDatagram leave = MakePeerLeave(c_.sys.ClientID.view());
  for (std::size_t i = 0; i < c_.peers.Count(); ++i) {
    const TClient& peer = c_.peers.At(i);
    // Each leave goes only to the pinned Port, not the spread.
    c_.SendToPeer(leave, PeerDestination(peer, c_.sys.PublicAddress.view()), peer.Port);
  }
  c_.peers.Clear();
}

void Liveness::ExpirePeers() {
  std::lock_guard guard(c_.lock);
  const Millis now = c_.runtime.now();
  std::size_t i = 0;
  // i advances only past a kept row, since Remove shifts the next peer into slot i.
  while (i < c_.peers.Count()) {
    if (WholeSecondsSince(c_.peers.At(i).LastSeen, now) > kSilenceLimitSeconds) {
      c_.peers.Remove(i);
    } else {
      c_.peers.UpdatePath(i, now);
      ++i;
    }
  }
}

void Liveness::Log(const char* action, const TClient& peer, std::int32_t port) {
  EventLogModel& log = c_.views.log;
  // With the log hidden, no clock text is formatted at all.
  if (!log.Visible()) return;
  const std::string time = c_.services.clock_text ? c_.services.clock_text() : std::string();
  log.AddLogEntry(time, action, peer.UserName.str(), peer.PublicAddress.str(),
                  std::to_string(port));
}

}  // namespace corvane
