/*
 * Datagrams from the control and probe sockets enter through OnControl and OnProbe. Both drop
 * unparseable input and sources without a request token, then answer through a Reply bound to the
 * source, the arrival address and the outbound budget. Announcements go to OnAnnounce instead,
 * which handles them at once while the turn's send count allows and otherwise queues them for
 * NextTurn. HandleAnnounce updates the registry, passes the announcement to the channel's members
 * and sends a newcomer the member list. Silent clients are dropped before each batch of requests
 * and once a second by Housekeeping, which also ages the limiters and the log throttle.
 */
#include "server/rendezvous_server.h"

#include <optional>
#include <string_view>

#include "protocol/receive.h"
#include "protocol/server_datagrams.h"

namespace corvane {
namespace {

// Drives Housekeeping, so rate-limit and heard-source entries are swept once a second.
constexpr Millis kHousekeepingInterval{1000};
// Member sends of announcements handled in one turn of the loop: a few milliseconds.
constexpr std::size_t kSendsPerTurn = 500;
// Announcements that wait at most; beyond, they are dropped (their clients announce again).
constexpr std::size_t kBacklogSize = 2048;
// Address blocks whose join and leave lines are counted one by one.
constexpr std::size_t kLoggedBlocks = 256;
constexpr Millis kFullChannelLogInterval{60000};

// "<ClientID> "<UserName>" <address>:<port>", the texts made safe for the log.
std::string Describe(const ClientRecord& client) {
  return Printable(client.description.ClientID.view()) + " \"" +
         Printable(client.description.UserName.view()) + "\" " +
         FormatIpv4(client.control.address) + ":" + std::to_string(client.control.port);
}

bool IsAnnounceable(const TControlDatagram& d) {
  // Channel must be 1 to 999, since it indexes full_logged_ in HasRoom, and PeerPort must be a
  // nonzero UDP port; an empty ClientID is refused.
  return !d.ClientID.empty() && d.Channel >= 1 && d.Channel <= kLastChannel && d.PeerPort >= 1 &&
         d.PeerPort <= 0xFFFF;
}

}  // namespace

RendezvousServer::RendezvousServer(Runtime& runtime, ServerConfig config, LogSink& log)
    : runtime_(runtime),
      config_(std::move(config)),
      log_(log),
      control_(runtime.CreateUdpSocket()),
      probe_(runtime.CreateUdpSocket()),
      housekeeping_(runtime, kHousekeepingInterval, false),
      registry_(config_.max_clients),
      limiter_(config_.answers_per_second, config_.answer_burst, config_.max_rate_entries),
      outbound_({config_.sends_per_second, config_.send_burst},
                {config_.new_sends_per_second, config_.new_send_burst},
                config_.new_destination_period, config_.heard_memory, config_.max_rate_entries),
      heard_(config_.heard_memory, config_.max_heard_sources),
      log_throttle_(config_.log_lines_per_block, kLoggedBlocks),
      next_turn_(runtime.CreatePostedEvent([this] { NextTurn(); })) {
  control_->SetLocalReceiveHandler([this](std::span<const std::uint8_t> data, const Endpoint& from,
                                          Ipv4 local) { OnControl(data, from, local); });
  probe_->SetLocalReceiveHandler([this](std::span<const std::uint8_t> data, const Endpoint& from,
                                        Ipv4 local) { OnProbe(data, from, local); });
  housekeeping_.OnTimer = [this] { Housekeeping(); };
}

RendezvousServer::~RendezvousServer() = default;

bool RendezvousServer::Start() {
  const std::string& address = config_.bind_address;
  if (!control_->Bind(address, config_.control_port)) {
    error_ = "cannot bind the control port " + address + ":" + std::to_string(config_.control_port);
    return false;
  }
  if (!probe_->Bind(address, config_.probe_port)) {
    error_ = "cannot bind the probe port " + address + ":" + std::to_string(config_.probe_port);
    control_->Close();
    return false;
  }
  // The timer is built disabled and starts only here, after both ports are bound.
  housekeeping_.SetEnabled(true);
  log_.Line("listening: control " + address + ":" + std::to_string(ControlPort()) + ", probe " +
            address + ":" + std::to_string(ProbePort()));
  return true;
}

void RendezvousServer::Stop() {
  housekeeping_.SetEnabled(false);
  // Cancelling the posted turn and clearing the backlog before closing keeps queued announcements
  // from being handled afterwards.
  next_turn_->Cancel();
  backlog_.clear();
  control_->Close();
  probe_->Close();
  registry_.Clear();
}

void RendezvousServer::OnControl(std::span<const std::uint8_t> data, const Endpoint& from,
                                 Ipv4 local) {
  // Unparseable datagrams are dropped before any token check, so they cost the source nothing.
  const std::optional<TControlDatagram> request = ReadServerControlPort(data);
  if (!request) return;
  const Millis now = runtime_.now();
  // HasToken only checks; the token is charged later, by Reply::Finish or, for a queued
  // announcement, in OnAnnounce.
  if (!limiter_.HasToken(from.address, now)) return;
  const bool heard = heard_.Hear(from, now);
  if (request->Version == kProtocolVersion && request->Type == TDatagramType::dgAnnounce) {
    OnAnnounce(*request, from, local, heard, now);
    return;
  }
  // Passing &limiter_ makes the Reply charge the source's token when it is destroyed, so every
  // return below, including the unanswered leave and unknown types, still costs one token.
  Reply reply({*control_, from, local}, heard ? std::nullopt : std::optional(data.size()),
              &limiter_, outbound_, now);
  if (request->Version != kProtocolVersion) {
    reply.Send(MakeWrongVersion());
    return;
  }
  // Run before any lookup, so the handlers below see only clients within the silence limit.
  DropSilent();
  switch (request->Type) {
    case TDatagramType::dgRegister:
      reply.Send(MakeRegisterReply(FormatIpv4(from.address)));
      break;
    case TDatagramType::dgLeave:
      HandleLeave(*request, from);
      return;
    case TDatagramType::dgChannelName:
      HandleChannelName(*request, reply);
      break;
    case TDatagramType::dgPrivateChannel:
      HandlePrivateChannel(*request, reply);
      break;
    default:
      return;
  }
  // A client that announced itself before it was heard (a real client's first announcement
  // may overtake its registration) gets the member list as soon as it is heard again.
  if (!heard) return;
  // The list goes through the same Reply, so its datagrams after the first one sent count as
  // extra; first_attempt is false, so list_pending is cleared whether or not the list completes.
  ClientRecord* client = registry_.FindByEndpoint(from);
  if (client != nullptr && client->list_pending) SendMemberList(*client, reply, false);
}

void RendezvousServer::OnProbe(std::span<const std::uint8_t> data, const Endpoint& from,
                               Ipv4 local) {
  // Anything but a probe request is ignored without charging a token.
  if (!IsProbeRequest(data)) return;
  const Millis now = runtime_.now();
  if (!limiter_.HasToken(from.address, now)) return;
  const bool heard = heard_.Hear(from, now);
  Reply reply({*probe_, from, local}, heard ? std::nullopt : std::optional(data.size()), &limiter_,
              outbound_, now);
  reply.Send(MakeProbeReply(from.port));
}

void RendezvousServer::OnAnnounce(const TControlDatagram& request, const Endpoint& from, Ipv4 local,
                                  bool heard, Millis now) {
  // Handled at once only when nothing is queued, which keeps queued announcements in order, and
  // the turn still has budget.
  if (backlog_.empty() && turn_sends_ < kSendsPerTurn) {
    DropSilent();
    // Each costs one answer plus one pass-on per member: on a channel of 99 members each costs
    // 100, so five are handled at once (0, 100, 200, 300, 400 are all below 500) and the sixth is
    // queued. The check precedes the addition, so one announcement can push the count past 500.
    turn_sends_ += 1 + registry_.Members(request.Channel).size();
    // Posted even with an empty backlog, so that NextTurn resets turn_sends_ on the next turn.
    next_turn_->Post();
    // The raw request size is not passed here, so an unheard source's allowance is one full
    // datagram size.
    Reply reply({*control_, from, local}, heard ? std::nullopt : std::optional(kDatagramSize),
                &limiter_, outbound_, now);
    HandleAnnounce(request, from, local, heard, reply);
    return;
  }
  // A full backlog drops the announcement without charging a token.
  if (backlog_.size() >= kBacklogSize) return;
  // Charged now because NextTurn builds its Reply with a null limiter.
  limiter_.Take(from.address, now);
  backlog_.push_back({request, from, local, heard});
  next_turn_->Post();
}

void RendezvousServer::NextTurn() {
  // Reset on every posted turn, even when nothing waits.
  turn_sends_ = 0;
  if (backlog_.empty()) return;
  DropSilent();
  while (!backlog_.empty() && turn_sends_ < kSendsPerTurn) {
    const PendingAnnounce pending = std::move(backlog_.front());
    backlog_.pop_front();
    turn_sends_ += 1 + registry_.Members(pending.request.Channel).size();
    Reply reply({*control_, pending.from, pending.local},
                pending.heard ? std::nullopt : std::optional(kDatagramSize), nullptr, outbound_,
                runtime_.now());
    HandleAnnounce(pending.request, pending.from, pending.local, pending.heard, reply);
  }
  if (!backlog_.empty()) next_turn_->Post();
}

void RendezvousServer::HandleAnnounce(const TControlDatagram& request, const Endpoint& from,
                                      Ipv4 local, bool heard, Reply& reply) {
  // A malformed announcement gets no answer, but the reply still charges the token when it is
  // finished.
  if (!IsAnnounceable(request)) return;
  // PublicAddress is the source address the server saw, not one the client claims; PortSpread is
  // always 0 here.
  const TClientDescription description{
      .Channel = request.Channel,
      .ClientID = request.ClientID,
      .UserName = request.UserName,
      .LanAddress = request.LanAddress,
      .PublicAddress = FormatIpv4(from.address),
      .PeerPort = request.PeerPort,
      .PortSpread = 0,
      .EncryptedMode = request.EncryptedMode,
  };
  const Millis now = runtime_.now();
  ClientRecord* client = registry_.Find(request.ClientID.view());
  // A ClientID belongs to the host that announced it first until it logs off or falls
  // silent; its port may change when an address translator maps it anew.
  if (client != nullptr && client->control.address != from.address) return;
  // A channel change counts as joining, so it also needs room and gets a new member list.
  const bool joins = client == nullptr || client->description.Channel != request.Channel;
  if (joins && !HasRoom(request.Channel)) return;
  // Runs before the per-address count, so a record replaced at this endpoint no longer counts
  // against the address; keep stops it from removing the announcing client itself.
  ReplaceAtEndpoint(from, client, request.ClientID.view());
  if (client == nullptr) {
    // However many sources are forged on one address, it gets few records and so few
    // passed-on announcements; the clients it has keep their places.
    if (registry_.CountAt(from.address) >= config_.clients_per_address) return;
    client = registry_.Add(description, from, now, [this](const ClientRecord& evicted) {
      LogDeparture(evicted, "evicted to make room");
    });
    if (client == nullptr) return;  // full
    LogJoin(*client);
  } else {
    registry_.Update(*client, description, from, now);
  }
  // PassOn later sends to this client from the address it last sent to.
  client->server_address = local;
  // Runs on every accepted announcement, not only on joins.
  PassOn(*client);
  // A joiner's list is a first attempt; a pending list is retried only once the source counts as
  // heard, which lifts the byte allowance.
  if (joins || (heard && client->list_pending)) SendMemberList(*client, reply, joins);
}

bool RendezvousServer::HasRoom(std::int32_t channel) {
  const std::size_t members = registry_.Members(channel).size();
  if (members < config_.members_per_channel) return true;
  std::optional<Millis>& logged = full_logged_[static_cast<std::size_t>(channel)];
  const Millis now = runtime_.now();
  // Example: logged at 10000 ms, an attempt at 50000 logs nothing; one at 70000 is 60000 later, so
  // it logs and restarts the interval.
  if (!logged || now - *logged >= kFullChannelLogInterval) {
    logged = now;
    log_.Line("channel " + std::to_string(channel) + " is full with " + std::to_string(members) +
              " members: announcements that would join it are not taken");
  }
  return false;
}

void RendezvousServer::ReplaceAtEndpoint(const Endpoint& from, const ClientRecord* keep,
                                         std::string_view client_id) {
  ClientRecord* old = registry_.FindByEndpoint(from);
  if (old == nullptr || old == keep) return;
  LogDeparture(*old, "replaced by " + Printable(client_id));
  registry_.Remove(*old);
}

void RendezvousServer::HandleLeave(const TControlDatagram& request, const Endpoint& from) {
  ClientRecord* client = registry_.Find(request.ClientID.view());
  // Unlike an announcement, a leave must come from the record's exact endpoint, address and port.
  if (client == nullptr || client->control != from) return;
  LogDeparture(*client, "logged off");
  registry_.Remove(*client);
}

void RendezvousServer::HandleChannelName(const TControlDatagram& request, Reply& reply) {
  const std::int32_t number = request.Entry.Number;
  // Only the public numbers 1 to 100 are answered, at index number - 1; other numbers get no
  // answer.
  if (number < 1 || number > kPublicChannels) return;
  const PublicChannel& channel = config_.public_channels[static_cast<std::size_t>(number - 1)];
  TChannelEntry entry;
  entry.Number = number;
  entry.State = channel.state;
  entry.Name = channel.name;
  reply.Send(MakeChannelNameReply(entry));
}

void RendezvousServer::HandlePrivateChannel(const TControlDatagram& request, Reply& reply) {
  // Exact, case-sensitive match on the code; an unknown code gets no answer.
  const auto found = config_.private_codes.find(request.Entry.Code.str());
  if (found == config_.private_codes.end()) return;
  TChannelEntry entry;
  entry.Number = found->second.number;
  entry.State = found->second.state;
  entry.Name = found->second.name;
  entry.Code = request.Entry.Code;
  reply.Send(MakePrivateChannelReply(entry));
}

void RendezvousServer::PassOn(const ClientRecord& client) {
  const Millis now = runtime_.now();
  for (const ClientRecord* member : registry_.Members(client.description.Channel)) {
    if (member == &client) continue;
    // extra is true, so a destination the budget counts as fresh also needs a token of the smaller
    // bucket; refused or failed sends are not retried here.
    outbound_.Send(*control_, client.announcement, member->control, member->server_address, now,
                   true);
  }
}

void RendezvousServer::SendMemberList(ClientRecord& client, Reply& reply, bool first_attempt) {
  bool complete = true;
  for (const ClientRecord* member : registry_.Members(client.description.Channel)) {
    if (member == &client) continue;
    // Stops at the first refused datagram; the remaining members are not tried.
    if (!reply.Send(member->announcement)) {
      complete = false;
      break;
    }
  }
  // One more attempt at most: by the time of a second one, every member has announced
  // itself again and been passed on to this client.
  client.list_pending = first_attempt && !complete;
}

void RendezvousServer::DropSilent() {
  // The seconds come from integer division: 30000 ms and 30999 ms both read 30 s.
  registry_.RemoveSilent(runtime_.now(), config_.silence_limit, [this](const ClientRecord& client) {
    LogDeparture(client, "silent for more than " +
                             std::to_string(config_.silence_limit.count() / 1000) + " s");
  });
}

void RendezvousServer::Housekeeping() {
  // Runs without traffic too, so silent clients go within about one interval of the limit.
  DropSilent();
  const Millis now = runtime_.now();
  limiter_.Sweep(now);
  outbound_.Sweep(now);
  heard_.Sweep(now);
  log_throttle_.EndMinute(now, log_);
}

void RendezvousServer::LogJoin(const ClientRecord& client) {
  if (!log_throttle_.Allow(client.control.address, LogThrottle::Kind::kJoin)) return;
  log_.Line("join " + Describe(client) + " channel " + std::to_string(client.description.Channel) +
            ", " + std::to_string(registry_.Size()) + " online");
}

void RendezvousServer::LogDeparture(const ClientRecord& client, const std::string& reason) {
  if (!log_throttle_.Allow(client.control.address, LogThrottle::Kind::kLeave)) return;
  // Size() - 1 leaves out the departing client, since ReplaceAtEndpoint and HandleLeave log before
  // Remove.
  log_.Line("leave " + Describe(client) + " channel " + std::to_string(client.description.Channel) +
            ", " + reason + ", " + std::to_string(registry_.Size() - 1) + " online");
}

}  // namespace corvane
