#include "server/reply.h"

namespace corvane {

bool Reply::Send(std::span<const std::uint8_t> datagram) {
  if (finished_) return false;
  if (allowance_ && datagram.size() > *allowance_) return false;
  if (!limiter_.Take(to_.address, now_)) return false;
  if (allowance_) *allowance_ -= datagram.size();
  ++sent_;
  return socket_.SendTo(datagram, to_);
}

void Reply::Finish() {
  if (finished_) return;
  finished_ = true;
  if (sent_ == 0) limiter_.Take(to_.address, now_);
}

}  // namespace corvane
