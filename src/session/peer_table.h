#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session/peer.h"
#include "shell/member_list_model.h"

namespace corvane {

// Most peers kept at once: each costs memory, a voice chain, openers and liveness
// datagrams, so announcements of made-up peers must not grow the table without end.
inline constexpr std::size_t kMaxPeers = 1000;

// The ordered table of known peers, kept index for index with the member list: every
// insertion, removal and emptying is made to both, so line i always belongs to peer i.
class PeerTable {
 public:
  explicit PeerTable(MemberListModel& members) : members_(members) {}
  PeerTable(const PeerTable&) = delete;
  PeerTable& operator=(const PeerTable&) = delete;

  std::size_t Count() const { return peers_.size(); }
  bool Empty() const { return peers_.empty(); }
  TClient& At(std::size_t index) { return *peers_.at(index); }
  const TClient& At(std::size_t index) const { return *peers_.at(index); }

  // Index of the first peer whose ClientID equals `client_id` exactly; -1 for none.
  int FindPeer(std::string_view client_id) const;

  // Inserts the peer and its member list line, with the peer's path, at `index`.
  TClient& Insert(std::size_t index, std::unique_ptr<TClient> peer, std::string line);
  // Frees the peer at `index` and removes its line.
  void Remove(std::size_t index);
  // Frees every peer, in table order, and empties the member list.
  void Clear();
  void SetLine(std::size_t index, std::string line) { members_.Set(index, std::move(line)); }
  // Judges the path of the peer at `index` at `now` and shows a change on its line.
  void UpdatePath(std::size_t index, Millis now);

 private:
  MemberListModel& members_;
  std::vector<std::unique_ptr<TClient>> peers_;
};

// A member list line: the alias alone or with ";1" / ";2".
enum class TKeyMark { None, Match, Mismatch };
std::string MemberLine(std::string_view user_name, TKeyMark mark);

}  // namespace corvane
