#include "session/peer_path.h"

#include <algorithm>

namespace corvane {

void PeerPath::Heard(Millis now, bool on_lan) {
  // Datagrams that move between the LAN and the public address start a new path.
  const bool moved = heard_.Fresh(now) && on_lan != heard_on_lan_;
  heard_.Note(now);
  if (moved) heard_.first = now;
  heard_on_lan_ = on_lan;
}

PathMark PeerPath::Judge(Millis now) const {
  if (heard_.Fresh(now)) {
    return {heard_on_lan_ ? PathState::Lan : PathState::Direct, heard_.first};
  }
  // Silent: since the last datagram heard, or since it joined when none ever came.
  const Millis lost_at = (heard_.ever ? heard_.last : added_) + kSilenceLimit;
  if (now <= lost_at) return {PathState::Waiting, added_};
  const bool announced = announced_.ever && now - announced_.last <= kAnnouncedLimit;
  if (announced && sent_.Fresh(now)) {
    return {PathState::OneWay, std::max({lost_at, announced_.first, sent_.first})};
  }
  // No path: from when the silence became too long, or from when the announcements or the
  // sending ended, whichever came later.
  const Millis announced_until =
      announced_.ever ? announced_.last + kAnnouncedLimit : Millis::min();
  const Millis sent_until = sent_.ever ? sent_.last + kSilenceLimit : Millis::min();
  return {PathState::None, std::max(lost_at, std::min(announced_until, sent_until))};
}

bool PeerPath::Update(Millis now) {
  PathMark judged = Judge(now);
  if (judged.state == mark_.state) return false;
  judged.since = std::max(judged.since, mark_.since);
  mark_ = judged;
  return true;
}

}  // namespace corvane
