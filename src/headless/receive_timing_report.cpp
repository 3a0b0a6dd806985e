/*
 * Prints the pre-roll and jitter of every peer heard within the last interval, once per one-second
 * tick. It walks the peer table under the session lock and reads both figures from the peer's
 * PeerVoice.
 */
#include "headless/receive_timing_report.h"

#include <mutex>
#include <string>

#include "voice/peer_voice.h"

namespace corvane {
namespace {

constexpr Millis kReportInterval{1000};

}  // namespace

ReceiveTimingReport::ReceiveTimingReport(Runtime& runtime, ClientCore& core, Print print)
    : runtime_(runtime),
      core_(core),
      print_(std::move(print)),
      timer_(runtime, kReportInterval, true) {
  timer_.OnTimer = [this] { Tick(); };
}

void ReceiveTimingReport::Tick() {
  if (!core_.Started() || core_.Terminated()) return;
  std::lock_guard guard(core_.SessionLock());
  const Millis now = runtime_.now();
  PeerTable& peers = core_.Peers();
  for (std::size_t i = 0; i < peers.Count(); ++i) {
    const TClient& peer = peers.At(i);
    const auto* voice = dynamic_cast<const PeerVoice*>(peer.Voice.get());
    // Skips a peer whose voice is not a PeerVoice, a peer never heard (LastVoice 0), or one heard
    // more than 1000 ms ago; e.g. at now 5400 a LastVoice of 4300 is skipped and 4400 prints.
    if (voice == nullptr || peer.LastVoice == Millis(0) || now - peer.LastVoice > kReportInterval)
      continue;
    print_("Receive", std::string(peer.UserName.view()) + " pre-roll " +
                          std::to_string(voice->Preroll()) + " blocks, jitter " +
                          std::to_string(voice->Jitter().count()) + " ms");
  }
}

}  // namespace corvane
