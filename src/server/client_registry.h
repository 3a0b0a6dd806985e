#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/runtime/ipv4.h"
#include "protocol/client_datagrams.h"
#include "protocol/datagram_type.h"
#include "server/endpoint_hash.h"
#include "server/server_config.h"

namespace corvane {

// One client as the server keeps it.
struct ClientRecord {
  // As the server passes it on: PublicAddress as the server saw the source, PortSpread 0.
  TClientDescription description;
  TDatagram announcement{};  // the description, encoded once per announcement
  Endpoint control;          // the source its last announcement came from
  // The server's address its last announcement arrived at: what is sent to the client goes
  // out from there, the address the client accepts datagrams of the server from.
  Ipv4 server_address;
  std::chrono::milliseconds last_heard{0};
  // The list of the channel's members could not be sent in full (to a source not heard
  // before, or for want of tokens); it is sent again when the client is next heard.
  bool list_pending = false;

 private:
  friend class ClientRegistry;
  std::list<ClientRecord>::iterator order_;  // its place in the order of last_heard
  std::size_t slot_ = 0;                     // its index among its channel's members
  // Its place among the clients announced only once, while it is one of them.
  std::list<ClientRecord*>::iterator once_;
  bool announced_once_ = true;
  // Its place among the clients of its address block, in the order of last_heard.
  std::list<ClientRecord*>::iterator block_place_;
};

// The clients the server knows, by ClientID, by the endpoint they announce from, and by
// channel, in the order in which they were last heard so that the silent ones are found
// without looking at the others. Records stay where they are until removed.
//
// A full registry makes room for a newcomer by evicting the client announced only once
// that was heard longest ago: forged sources are heard once each and never again, while a
// real client announces itself every few seconds, so a flood of made-up ClientIDs pushes
// out only its own kind. When every client has been announced more than once, the address
// block (a /24) with the most clients gives up the one heard longest ago, if it holds more
// than its fair share (a 256th of the capacity) and the newcomer comes from another block.
class ClientRegistry {
 public:
  using Millis = std::chrono::milliseconds;

  explicit ClientRegistry(std::size_t capacity) : capacity_(capacity) {}
  ClientRegistry(const ClientRegistry&) = delete;
  ClientRegistry& operator=(const ClientRegistry&) = delete;

  ClientRecord* Find(std::string_view client_id);
  ClientRecord* FindByEndpoint(const Endpoint& control);
  // How many clients announce from this address.
  std::size_t CountAt(Ipv4 address) const;

  // A new client (its ClientID must not be known); null when the registry is full and no
  // client can make room. Its channel must lie in 1 to 999. When a client
  // has to go to make room, `evicted` is called with it before it goes.
  ClientRecord* Add(const TClientDescription& description, const Endpoint& control, Millis now,
                    const std::function<void(const ClientRecord&)>& evicted = {});
  // A later announcement of a known client: new description and endpoint, heard now, and
  // on the description's channel.
  void Update(ClientRecord& client, const TClientDescription& description, const Endpoint& control,
              Millis now);
  void Remove(ClientRecord& client);
  void Clear();

  // Removes every client last heard more than `limit` before `now`, calling `dropped` with
  // each before it goes.
  void RemoveSilent(Millis now, Millis limit,
                    const std::function<void(const ClientRecord&)>& dropped);

  // The clients on a channel, in no particular order; empty outside 1 to 999.
  std::span<ClientRecord* const> Members(std::int32_t channel) const;
  std::size_t Size() const { return order_.size(); }

 private:
  static std::uint32_t BlockOf(Ipv4 address) { return address.value & 0xFFFFFF00u; }
  // The client that makes room for a newcomer from `address`; null when none may.
  ClientRecord* Evictable(Ipv4 address) const;
  void EnterBlock(ClientRecord& client);
  void LeaveBlock(ClientRecord& client);
  void Join(ClientRecord& client);
  void Part(ClientRecord& client);
  void Uncount(Ipv4 address);
  void Describe(ClientRecord& client, const TClientDescription& description,
                const Endpoint& control);

  std::size_t capacity_;
  std::list<ClientRecord> order_;  // front: heard longest ago
  std::list<ClientRecord*> once_;  // announced once; front: heard longest ago
  std::unordered_map<std::string, ClientRecord*> by_id_;
  std::unordered_map<Endpoint, ClientRecord*, EndpointHash> by_endpoint_;
  std::unordered_map<Ipv4, std::size_t, Ipv4Hash> per_address_;
  // The clients of each address block, front: heard longest ago; and the blocks by size.
  std::unordered_map<std::uint32_t, std::list<ClientRecord*>> blocks_;
  std::set<std::pair<std::size_t, std::uint32_t>> block_sizes_;
  std::array<std::vector<ClientRecord*>, kLastChannel + 1> channels_;
};

}  // namespace corvane
