#pragma once

#include <cstdint>
#include <string_view>

#include "platform/runtime/runtime.h"

namespace corvane {

// How this client reaches a peer, as far as the liveness exchange shows it.
//  - Waiting: a new peer not heard yet, within its first kSilenceLimit.
//  - Direct:  its datagrams arrive, from its public address.
//  - Lan:     its datagrams arrive, from its own address behind the translator this client
//             shares with it.
//  - OneWay:  nothing arrives from it, though the server still announces it and this
//             client keeps sending it liveness datagrams: they go out, nothing comes back.
//  - None:    nothing arrives and it is no longer announced (it went away), or nothing can
//             be sent to it.
// Liveness datagrams carry no reply, so a peer that hears this client proves it only by
// being heard: a path open towards the peer alone shows here as OneWay, and on the peer's
// side as Direct or Lan.
enum class PathState : std::uint8_t { Waiting, Direct, Lan, OneWay, None };

// The state in a word or two, for printed lines: "waiting", "direct", "LAN", "one way", "none".
inline std::string_view PathStateWord(PathState state) {
  switch (state) {
    case PathState::Waiting:
      return "waiting";
    case PathState::Direct:
      return "direct";
    case PathState::Lan:
      return "LAN";
    case PathState::OneWay:
      return "one way";
    case PathState::None:
      break;
  }
  return "none";
}

// A path state and the time it began.
struct PathMark {
  PathState state = PathState::Waiting;
  Millis since{0};
  bool operator==(const PathMark&) const = default;
};

// The path rule for one peer. The liveness exchange tells it what happens (the peer's
// datagrams heard, announcements of it, liveness datagrams sent to it); Update judges the
// path from those times alone. The times a state begins are derived from the events, not
// from when Update runs, so they are the same whether it runs every second or every ten.
class PeerPath {
 public:
  // Both sides send a liveness datagram every 10 s: silence longer than two periods and a
  // half means two datagrams in a row went missing, while one lost datagram (20 s of
  // silence) keeps the path.
  static constexpr Millis kSilenceLimit{25000};
  // A peer announces itself about every 10 s and the server relays it at once: a peer still
  // running was announced within this. One that went away sent its last liveness datagram
  // at most 10 s before it went, so when kSilenceLimit runs out it has not been announced
  // for at least 15 s: it shows as None, never as OneWay.
  static constexpr Millis kAnnouncedLimit{13000};

  PeerPath() = default;
  // A peer that joined the table at `added`: waiting from then.
  explicit PeerPath(Millis added) : added_(added), mark_{PathState::Waiting, added} {}

  // A datagram of the peer arrived at `now`, from its LAN address or its public one.
  void Heard(Millis now, bool on_lan);
  // The server announced the peer.
  void Announced(Millis now) { announced_.Note(now); }
  // A liveness datagram (or an opener) went to the peer.
  void Sent(Millis now) { sent_.Note(now); }

  // Judges the path at `now`; true when the state changed (Mark() then holds the new one).
  bool Update(Millis now);
  const PathMark& Mark() const { return mark_; }

 private:
  // An uninterrupted run of events: a gap longer than kSilenceLimit starts a new one.
  struct Run {
    Millis first{0};
    Millis last{0};
    bool ever = false;

    void Note(Millis now) {
      if (!Fresh(now)) first = now;
      last = now;
      ever = true;
    }
    bool Fresh(Millis now) const { return ever && now - last <= kSilenceLimit; }
  };

  PathMark Judge(Millis now) const;

  Millis added_{0};
  Run heard_;
  bool heard_on_lan_ = false;
  Run announced_;
  Run sent_;
  PathMark mark_;
};

}  // namespace corvane
