// corvane-udpecho: the plainest UDP server there is, as a yardstick for corvane-server's
// cost per datagram. One socket; each wake-up reads up to 64 datagrams with recvmmsg and
// sends each back to where it came from with one sendmmsg. Ends on SIGTERM or SIGINT and
// prints how many it received and sent.
//   corvane-udpecho ADDRESS PORT        (PORT 0: the system chooses; printed at start)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile std::sig_atomic_t stop = 0;

void OnSignal(int) {
  stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: corvane-udpecho ADDRESS PORT\n");
    return 2;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[2])));
  if (inet_pton(AF_INET, argv[1], &local.sin_addr) != 1) {
    std::fprintf(stderr, "corvane-udpecho: %s is no IPv4 address\n", argv[1]);
    return 2;
  }
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    std::fprintf(stderr, "corvane-udpecho: bind: %s\n", std::strerror(errno));
    return 1;
  }
  socklen_t length = sizeof local;
  getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  std::printf("listening: %s:%u\n", argv[1], ntohs(local.sin_port));
  std::fflush(stdout);

  struct sigaction action {};
  action.sa_handler = OnSignal;  // no SA_RESTART: a blocked recvmmsg returns
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  constexpr unsigned kBatch = 64;
  std::array<std::array<char, 2048>, kBatch> buffers{};
  std::array<sockaddr_in, kBatch> from{};
  std::array<iovec, kBatch> iov{};
  std::array<mmsghdr, kBatch> in{};
  std::array<mmsghdr, kBatch> out{};
  long received = 0;
  long sent = 0;
  while (!stop) {
    for (unsigned m = 0; m < kBatch; ++m) {
      iov[m] = {buffers[m].data(), buffers[m].size()};
      in[m] = {};
      in[m].msg_hdr.msg_name = &from[m];
      in[m].msg_hdr.msg_namelen = sizeof from[m];
      in[m].msg_hdr.msg_iov = &iov[m];
      in[m].msg_hdr.msg_iovlen = 1;
    }
    const int got = recvmmsg(fd, in.data(), kBatch, MSG_WAITFORONE, nullptr);
    if (got <= 0) continue;
    received += got;
    for (int m = 0; m < got; ++m) {
      iov[m].iov_len = in[m].msg_len;
      out[m] = {};
      out[m].msg_hdr.msg_name = &from[m];
      out[m].msg_hdr.msg_namelen = in[m].msg_hdr.msg_namelen;
      out[m].msg_hdr.msg_iov = &iov[m];
      out[m].msg_hdr.msg_iovlen = 1;
    }
    for (int done = 0; done < got;) {
      const int n = sendmmsg(fd, out.data() + done, static_cast<unsigned>(got - done), 0);
      if (n <= 0) break;
      done += n;
      sent += n;
    }
  }
  std::printf("received=%ld sent=%ld\n", received, sent);
  close(fd);
  return 0;
}
