#include "session/channel_switcher.h"

#include "features/fingerprint.h"
#include "protocol/client_datagrams.h"

namespace corvane {

std::optional<std::int32_t> ChannelSwitcher::Search(TDirection direction) {
  // Replies may make a row selectable while the search goes on. Instead of turning over the
  // table while nothing can change, a pass that finds nothing waits for the next event,
  // until no reply can come any more.
  const std::int32_t from = c_.channels.Current;
  while (true) {
    if (!LetEventsRun()) return std::nullopt;
    if (const auto found = FindSelectable(c_.channels, from, direction)) return found;
    if (!hooks_.reply_may_come || !hooks_.reply_may_come()) return std::nullopt;
    c_.runtime.processEvents(kSearchWait);
  }
}

bool ChannelSwitcher::SwitchChannel(TDirection direction) {
  if (searching_) return true;
  std::optional<std::int32_t> found;
  searching_ = true;
  try {
    found = Search(direction);
  } catch (...) {
    searching_ = false;
    throw;
  }
  searching_ = false;
  if (Ended()) return false;
  if (!found) {
    c_.channels.Current = 0;
    if (hooks_.no_channel) hooks_.no_channel();
    return false;
  }
  const std::int32_t b = *found;
  c_.channels.Current = b;
  ShowChannel(b);
  c_.services.sounds.PlaySound(TSound::Click);
  liveness_.LeaveAllPeers();
  if (c_.channels.Row(b).Encrypted) {
    KeyCipherFromCurrentRow();
    if (!LetEventsRun()) return false;
  } else {
    KeyCipherFromCurrentRow();
  }
  if (!LetEventsRun()) return false;
  registration_.SendAnnounce();
  if (!LetEventsRun()) return false;
  // The row is read afresh: a reply during the steps above may have named it.
  if (!c_.channels.Row(b).NameKnown) SendChannelNameRequest(b);
  return true;
}

bool ChannelSwitcher::LetEventsRun() {
  c_.runtime.processEvents();
  return !Ended();
}

void ChannelSwitcher::KeyCipherFromCurrentRow() {
  const std::int32_t n = c_.channels.Current;
  c_.channels.EncryptedMode = TChannelControl::Valid(n) && c_.channels.Row(n).Encrypted;
  c_.cipher().SetKeyFromPhrase(c_.channels.CipherPhrase(n));
  c_.views.channel.SetFingerprint(c_.channels.EncryptedMode ? KeyFingerprint(c_.cipher().GetKey())
                                                            : std::string());
}

void ChannelSwitcher::ShowChannel(std::int32_t n) {
  ChannelDisplayModel& display = c_.views.channel;
  display.SetNumber(n);
  if (!TChannelControl::Valid(n)) return;
  display.SetName(c_.channels.Row(n).Name.str());
  display.SetLocked(c_.channels.Row(n).Encrypted);
}

void ChannelSwitcher::SendChannelNameRequest(std::int32_t n) {
  std::lock_guard guard(c_.lock);
  c_.NoteRequest();
  c_.SendToServer(MakeChannelNameRequest(c_.sys.LanAddress.view(), n));
}

void ChannelSwitcher::OnChannelName(const TControlDatagram& reply) {
  if (!c_.channels.ApplyNameReply(reply.Entry)) return;
  if (reply.Entry.Number == c_.channels.Current) {
    c_.views.channel.SetName(c_.channels.Row(reply.Entry.Number).Name.str());
  }
}

}  // namespace corvane
