/*
 * Tracks the server's registered clients. The records live in order_, ordered by when each client
 * was last heard. Beside it sit several indexes: by client ID, by control endpoint, a count per
 * address, the members of each channel, and the members of each address block with a set of block
 * sizes. Add, Update and Remove keep all of these in step. When the table is full, Add evicts a
 * record from once_ if there is one; otherwise it evicts the oldest member of the largest block.
 */
#include "server/client_registry.h"

#include <algorithm>

namespace corvane {

ClientRecord* ClientRegistry::Find(std::string_view client_id) {
  const auto found = by_id_.find(std::string(client_id));
  return found == by_id_.end() ? nullptr : found->second;
}

ClientRecord* ClientRegistry::FindByEndpoint(const Endpoint& control) {
  const auto found = by_endpoint_.find(control);
  return found == by_endpoint_.end() ? nullptr : found->second;
}

std::size_t ClientRegistry::CountAt(Ipv4 address) const {
  const auto found = per_address_.find(address);
  return found == per_address_.end() ? 0 : found->second;
}

ClientRecord* ClientRegistry::Add(const TClientDescription& description, const Endpoint& control,
                                  Millis now,
                                  const std::function<void(const ClientRecord&)>& evicted) {
  // At capacity a record must go before a new one is added. If none may go, the newcomer is
  // refused with nullptr.
  if (order_.size() >= capacity_) {
    ClientRecord* room = Evictable(control.address);
    if (room == nullptr) return nullptr;
    // The callback runs before Remove, while the record and its indexes are still whole.
    if (evicted) evicted(*room);
    Remove(*room);
  }
  order_.emplace_back();
  ClientRecord& client = order_.back();
  // Records stay in place in order_ and are only spliced or erased, so the pointers and iterators
  // stored in the other indexes stay valid until Remove.
  client.order_ = std::prev(order_.end());
  client.once_ = once_.insert(once_.end(), &client);
  client.last_heard = now;
  client.control = control;
  ++per_address_[control.address];
  // control was set just above, so Describe sees no change: it indexes the endpoint without
  // counting the address a second time.
  Describe(client, description, control);
  by_id_.emplace(description.ClientID.str(), &client);
  Join(client);
  EnterBlock(client);
  return &client;
}

ClientRecord* ClientRegistry::Evictable(Ipv4 address) const {
  if (!once_.empty()) return once_.front();
  if (block_sizes_.empty()) return nullptr;
  // block_sizes_ is ordered by (size, block), so its last entry is the largest block.
  const auto [size, block] = *block_sizes_.rbegin();
  // For example, a capacity of 1000 gives a fair share of 3. A block of 3 or fewer is never
  // evicted from, and neither is the newcomer's own block.
  const std::size_t fair_share = std::max<std::size_t>(capacity_ / 256, 1);
  if (size <= fair_share || block == BlockOf(address)) return nullptr;
  // Update moves a client to the end of its block, so the front member is the one entered or
  // updated longest ago.
  return blocks_.at(block).front();
}

void ClientRegistry::EnterBlock(ClientRecord& client) {
  const std::uint32_t block = BlockOf(client.control.address);
  std::list<ClientRecord*>& members = blocks_[block];
  // The set is keyed by size, so the block's old entry must be erased before the size changes.
  if (!members.empty()) block_sizes_.erase({members.size(), block});
  client.block_place_ = members.insert(members.end(), &client);
  block_sizes_.emplace(members.size(), block);
}

void ClientRegistry::LeaveBlock(ClientRecord& client) {
  const std::uint32_t block = BlockOf(client.control.address);
  const auto found = blocks_.find(block);
  if (found == blocks_.end()) return;
  std::list<ClientRecord*>& members = found->second;
  block_sizes_.erase({members.size(), block});
  members.erase(client.block_place_);
  if (members.empty()) {
    blocks_.erase(found);
  } else {
    block_sizes_.emplace(members.size(), block);
  }
}

void ClientRegistry::Update(ClientRecord& client, const TClientDescription& description,
                            const Endpoint& control, Millis now) {
  // Part finds the channel from the current description, so it must run before Describe replaces
  // Channel.
  const bool moves = description.Channel != client.description.Channel;
  if (moves) Part(client);
  if (BlockOf(control.address) == BlockOf(client.control.address)) {
    std::list<ClientRecord*>& members = blocks_.at(BlockOf(control.address));
    // Within the same block the client only moves to the end, which keeps the block ordered by
    // last update.
    members.splice(members.end(), members, client.block_place_);
    Describe(client, description, control);
  } else {
    // LeaveBlock finds the block from the old control address, so it must run before Describe
    // changes it.
    LeaveBlock(client);
    Describe(client, description, control);
    EnterBlock(client);
  }
  if (moves) Join(client);
  client.last_heard = now;
  // The client just heard goes to the end, which keeps order_ sorted by last_heard for
  // RemoveSilent.
  order_.splice(order_.end(), order_, client.order_);
  if (client.announced_once_) {
    once_.erase(client.once_);
    client.announced_once_ = false;
  }
}

void ClientRegistry::Remove(ClientRecord& client) {
  // Part, LeaveBlock and the index erasures read description and control, so they run first. The
  // record is destroyed by the last line.
  Part(client);
  LeaveBlock(client);
  // The entry is erased only if it still points at this record, because the same endpoint may have
  // been taken by another client since.
  if (const auto found = by_endpoint_.find(client.control);
      found != by_endpoint_.end() && found->second == &client) {
    by_endpoint_.erase(found);
  }
  Uncount(client.control.address);
  by_id_.erase(client.description.ClientID.str());
  if (client.announced_once_) once_.erase(client.once_);
  order_.erase(client.order_);
}

void ClientRegistry::Clear() {
  order_.clear();
  once_.clear();
  blocks_.clear();
  block_sizes_.clear();
  by_id_.clear();
  by_endpoint_.clear();
  per_address_.clear();
  // The channel vectors are emptied rather than removed, because Members indexes them by channel
  // number.
  for (auto& members : channels_) members.clear();
}

void ClientRegistry::RemoveSilent(Millis now, Millis limit,
                                  const std::function<void(const ClientRecord&)>& dropped) {
  // Sorting by last_heard means the first recent record ends the loop. For example, with a 30 s
  // limit, a front record last heard 31 s ago is dropped, and one heard 29 s ago stops the loop.
  while (!order_.empty() && now - order_.front().last_heard > limit) {
    ClientRecord& client = order_.front();
    if (dropped) dropped(client);
    Remove(client);
  }
}

std::span<ClientRecord* const> ClientRegistry::Members(std::int32_t channel) const {
  // Channel numbers below 1 or above kLastChannel give an empty span.
  if (channel < 1 || channel > kLastChannel) return {};
  return channels_[static_cast<std::size_t>(channel)];
}

void ClientRegistry::Join(ClientRecord& client) {
  auto& members = channels_[static_cast<std::size_t>(client.description.Channel)];
  // slot_ records the client's index in the channel vector, which Part needs to remove it.
  client.slot_ = members.size();
  members.push_back(&client);
}

void ClientRegistry::Part(ClientRecord& client) {
  // Swap with the last member, so that leaving costs the same on any channel size.
  auto& members = channels_[static_cast<std::size_t>(client.description.Channel)];
  ClientRecord* last = members.back();
  // For example, removing A from [A,B,C] moves C into slot 0, giving [C,B]. If the client is
  // itself the last member, it is overwritten with itself and then popped.
  members[client.slot_] = last;
  last->slot_ = client.slot_;
  members.pop_back();
}

void ClientRegistry::Uncount(Ipv4 address) {
  const auto found = per_address_.find(address);
  // An address is removed when its count reaches zero, so per_address_ holds only addresses that
  // still have clients.
  if (found != per_address_.end() && --found->second == 0) per_address_.erase(found);
}

void ClientRegistry::Describe(ClientRecord& client, const TClientDescription& description,
                              const Endpoint& control) {
  // The endpoint index and the address counts change only when the endpoint changes. A new port at
  // the same address keeps the count as it is.
  if (client.control != control) {
    if (const auto found = by_endpoint_.find(client.control);
        found != by_endpoint_.end() && found->second == &client) {
      by_endpoint_.erase(found);
    }
    if (client.control.address != control.address) {
      Uncount(client.control.address);
      ++per_address_[control.address];
    }
  }
  client.control = control;
  by_endpoint_[control] = &client;
  client.description = description;
  // The announcement is rebuilt from every new description, so it never lags behind the record.
  client.announcement = MakeAnnounce(description);
}

}  // namespace corvane
