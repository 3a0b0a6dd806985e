/*
 * Keeps the vector of owned peers and the member list model index for index: Insert, Remove and
 * Clear change both, and Insert takes its table entry back out when the list insertion throws.
 * FindPeer scans in table order, and MemberLine builds the text lines stored in the list.
 */
#include "session/peer_table.h"

#include <utility>

namespace corvane {

int PeerTable::FindPeer(std::string_view client_id) const {
  for (std::size_t i = 0; i < peers_.size(); ++i) {
    if (peers_[i]->ClientID.view() == client_id) return static_cast<int>(i);
  }
  return -1;
}

TClient& PeerTable::Insert(std::size_t index, std::unique_ptr<TClient> peer, std::string line) {
  // An index past the end is clamped, so the peer is appended: index 7 with 5 peers inserts at 5.
  if (index > peers_.size()) index = peers_.size();
  // Taken before the move, which leaves the pointer empty.
  TClient& inserted = *peer;
  peers_.insert(peers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(peer));
  try {
    members_.Insert(index, std::move(line), inserted.Path.Mark());
  } catch (...) {
    peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(index));
    throw;
  }
  return inserted;
}

void PeerTable::UpdatePath(std::size_t index, Millis now) {
  PeerPath& path = At(index).Path;
  if (path.Update(now)) members_.SetPath(index, path.Mark());
}

void PeerTable::Remove(std::size_t index) {
  if (index >= peers_.size()) return;
  // Taken out of the table first, so that the table and the list agree even when freeing
  // the peer's voice chain or chat window fails.
  std::unique_ptr<TClient> peer = std::move(peers_[index]);
  peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(index));
  members_.Remove(index);
  peer.reset();
}

void PeerTable::Clear() {
  std::vector<std::unique_ptr<TClient>> peers = std::move(peers_);
  // A moved-from vector is only valid, not surely empty, so it is cleared before the list is.
  peers_.clear();
  members_.Clear();
  for (auto& peer : peers) peer.reset();
}

std::string MemberLine(std::string_view user_name, TKeyMark mark) {
  std::string line(user_name);
  if (mark == TKeyMark::Match) line += ";1";
  if (mark == TKeyMark::Mismatch) line += ";2";
  return line;
}

}  // namespace corvane
