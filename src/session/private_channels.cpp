/*
 * Drives the three private channel slots. Each slot's timer calls Tick, which asks the server for
 * the slot's code while its light is dark and stops the timer after ten ticks. OnReply matches a
 * reply to every slot holding that code; it stores the reply, stops the timer, lights the light,
 * and sets the channel row and, for the current channel, the cipher key. Click switches to a lit
 * slot's channel, ResetAfterConfig clears all slots and restarts the timers, and ReapplyAnswers
 * replays the stored replies.
 */
#include "session/private_channels.h"

#include "features/fingerprint.h"
#include "protocol/client_datagrams.h"

namespace corvane {
namespace {

constexpr int kMaxRequests = 10;
constexpr std::size_t kMaxPassPhrase = 32;

}  // namespace

// Any k other than 1 or 2, out-of-range values included, gives slot 3's setting.
const std::string& PrivateChannels::Code(int k) const {
  switch (k) {
    case 1:
      return c_.sys.ChannelKey001;
    case 2:
      return c_.sys.ChannelKey002;
    default:
      return c_.sys.ChannelKey003;
  }
}

// Any k other than 1 or 2, out-of-range values included, gives slot 3's setting.
const std::string& PrivateChannels::PassPhrase(int k) const {
  switch (k) {
    case 1:
      return c_.sys.ChannelEnc001;
    case 2:
      return c_.sys.ChannelEnc002;
    default:
      return c_.sys.ChannelEnc003;
  }
}

void PrivateChannels::Tick(int k) {
  if (k < 1 || k > kSlots) return;
  int& count = counts_[static_cast<std::size_t>(k - 1)];
  ++count;
  if (!Code(k).empty() && !c_.views.lights.Get(k).lit) SendPrivateChannelRequest(Code(k));
  // The tenth tick stops the timer whether or not a request was sent, since a lit light or an
  // empty code still counts.
  if (count >= kMaxRequests)
    EnableTimer(c_.timers.PrivChannel[static_cast<std::size_t>(k - 1)], false);
}

void PrivateChannels::SendPrivateChannelRequest(const std::string& code) {
  std::lock_guard guard(c_.lock);
  c_.NoteRequest();
  c_.SendToServer(MakePrivateChannelRequest(c_.sys.LanAddress.view(), code));
}

void PrivateChannels::OnReply(const TControlDatagram& reply) {
  const std::int32_t n = reply.Entry.Number;
  // A reply the channel table refuses is ignored for every slot.
  if (!c_.channels.ApplyNameReply(reply.Entry)) return;
  for (int k = 1; k <= kSlots; ++k) {
    const std::string& code = Code(k);
    // A slot without a code is not in use: no reply belongs to it.
    if (code.empty() || reply.Entry.Code.view() != code) continue;
    answers_[static_cast<std::size_t>(k - 1)] = reply;
    EnableTimer(c_.timers.PrivChannel[static_cast<std::size_t>(k - 1)], false);
    c_.views.lights.Set(
        k, {.lit = reply.Entry.State, .tag = n, .hint = "Channel: " + std::to_string(n)});
    TChannelEntry& row = c_.channels.Row(n);
    // A code starting with 'E' marks the channel encrypted; its pass phrase is cut to 32
    // characters.
    row.Encrypted = code.front() == 'E';
    row.Key = std::string_view(PassPhrase(k)).substr(0, kMaxPassPhrase);
    // Only the channel in use has its cipher keyed again now.
    if (n != c_.channels.Current) continue;
    c_.cipher().SetKeyFromPhrase(c_.channels.CipherPhrase(n));
    c_.views.channel.SetFingerprint(row.Encrypted ? KeyFingerprint(c_.cipher().GetKey())
                                                  : std::string());
  }
}

void PrivateChannels::Click(int k) {
  const PrivateLightsModel::Light light = c_.views.lights.Get(k);
  // A dark light, a light already on the current channel or a running search leaves the channel as
  // it is.
  if (!light.lit || light.tag == c_.channels.Current) return;
  if (switcher_.Searching()) return;
  c_.channels.Current = light.tag - 1;
  switcher_.SwitchChannel(TDirection::Next);
}

void PrivateChannels::ReapplyAnswers() {
  // Copied first because OnReply writes answers_ while the loop reads it.
  const auto answers = answers_;
  for (const auto& answer : answers) {
    if (answer) OnReply(*answer);
  }
}

void PrivateChannels::ResetAfterConfig() {
  answers_ = {};
  c_.channels.ClosePrivateRows();
  counts_.fill(0);
  for (int k = 1; k <= kSlots; ++k) {
    c_.views.lights.Set(k, {.lit = false, .tag = 0, .hint = "Private Channel"});
  }
  for (TTimer* timer : c_.timers.PrivChannel) EnableTimer(timer, true);
}

bool PrivateChannels::Asking() const {
  for (int k = 1; k <= kSlots; ++k) {
    const TTimer* timer = c_.timers.PrivChannel[static_cast<std::size_t>(k - 1)];
    if (!Code(k).empty() && !c_.views.lights.Get(k).lit && timer != nullptr && timer->Enabled()) {
      return true;
    }
  }
  return false;
}

}  // namespace corvane
