// corvane-delayrelay IF1 IF2 DELAY_MS SPREAD_MS
//
// A network path with delay for real tests: joins two network interfaces like a bridge and
// holds every frame that arrives on one for DELAY_MS plus or minus up to SPREAD_MS (drawn
// uniformly for each frame, so frames may overtake each other) before it leaves on the other.
// IPv4 UDP frames leave without a UDP checksum: the sender may have left the sum to a device
// that never computes it. Runs until it is killed. Needs root (packet sockets).
#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Held {
  Clock::time_point due;
  int out;
  std::vector<std::uint8_t> frame;
  bool operator>(const Held& other) const { return due > other.due; }
};

int OpenOn(const char* name) {
  const unsigned index = if_nametoindex(name);
  if (index == 0) return -1;
  const int fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
  if (fd < 0) return -1;
  sockaddr_ll address{};
  address.sll_family = AF_PACKET;
  address.sll_protocol = htons(ETH_P_ALL);
  address.sll_ifindex = static_cast<int>(index);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  return fd;
}

// Clears the UDP checksum of an IPv4 UDP frame (zero: none).
void DropUdpChecksum(std::vector<std::uint8_t>& frame) {
  constexpr std::size_t kEther = 14;
  if (frame.size() < kEther + 20 || frame[12] != 0x08 || frame[13] != 0x00) return;
  const std::size_t ip_header = (frame[kEther] & 0x0F) * 4u;
  if (frame[kEther + 9] != 17 || frame.size() < kEther + ip_header + 8) return;
  frame[kEther + ip_header + 6] = 0;
  frame[kEther + ip_header + 7] = 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: corvane-delayrelay IF1 IF2 DELAY_MS SPREAD_MS\n");
    return 2;
  }
  const int delay = std::atoi(argv[3]);
  const int spread = std::atoi(argv[4]);
  if (delay < 0 || spread < 0 || spread > delay) {
    std::fprintf(stderr, "corvane-delayrelay: bad delay or spread\n");
    return 2;
  }
  const int fds[2] = {OpenOn(argv[1]), OpenOn(argv[2])};
  if (fds[0] < 0 || fds[1] < 0) {
    std::perror("corvane-delayrelay");
    return 1;
  }
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> draw(delay - spread, delay + spread);
  std::priority_queue<Held, std::vector<Held>, std::greater<>> held;
  std::vector<std::uint8_t> buffer(65536);
  for (;;) {
    int timeout = -1;
    if (!held.empty()) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(held.top().due - Clock::now());
      timeout = static_cast<int>(std::max<long long>(0, wait.count()));
    }
    pollfd polls[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (poll(polls, 2, timeout) < 0) continue;
    for (int side = 0; side < 2; ++side) {
      if (!(polls[side].revents & POLLIN)) continue;
      sockaddr_ll from{};
      socklen_t from_size = sizeof from;
      const ssize_t size = recvfrom(fds[side], buffer.data(), buffer.size(), 0,
                                    reinterpret_cast<sockaddr*>(&from), &from_size);
      // Frames this relay sent itself come back as outgoing: they are not passed on again.
      if (size <= 0 || from.sll_pkttype == PACKET_OUTGOING) continue;
      Held h{Clock::now() + std::chrono::milliseconds(draw(random)), fds[1 - side],
             std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + size)};
      DropUdpChecksum(h.frame);
      held.push(std::move(h));
    }
    while (!held.empty() && held.top().due <= Clock::now()) {
      const Held& h = held.top();
      if (send(h.out, h.frame.data(), h.frame.size(), 0) < 0) std::perror("corvane-delayrelay");
      held.pop();
    }
  }
}
