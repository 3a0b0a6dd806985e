#include "server/reply.h"

namespace corvane {

bool Reply::Send(std::span<const std::uint8_t> datagram) {
  if (finished_) return false;
  if (allowance_ && datagram.size() > *allowance_) return false;
  // The first datagram is the answer; the rest (a member list) are extra.
  if (!outbound_.Send(path_.socket, datagram, path_.to, path_.local, now_, sent_ > 0)) return false;
  if (allowance_) *allowance_ -= datagram.size();
  ++sent_;
  return true;
}

void Reply::Finish() {
  if (finished_) return;
  finished_ = true;
  if (requests_ != nullptr) requests_->Take(path_.to.address, now_);
}

}  // namespace corvane
