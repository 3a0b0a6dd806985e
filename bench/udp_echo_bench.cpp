// The baseline for the server's numbers: a plain UDP echo of one 208-byte datagram between
// two sockets on 127.0.0.1, the echo served by a thread with blocking calls. One iteration
// is one round trip: two sends and two receives through the kernel.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <thread>

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

int BoundLoopbackSocket(sockaddr_in& address) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return fd;
}

void BM_UdpEchoLoopback(benchmark::State& state) {
  sockaddr_in client_address;
  sockaddr_in echo_address;
  const int client = BoundLoopbackSocket(client_address);
  const int echo = BoundLoopbackSocket(echo_address);

  // Echoes every datagram to where it came from; a one-byte datagram ends it.
  std::thread echoer([echo] {
    std::array<std::uint8_t, 2048> buffer{};
    while (true) {
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t n = recvfrom(echo, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &length);
      if (n <= 1) return;
      sendto(echo, buffer.data(), static_cast<std::size_t>(n), 0,
             reinterpret_cast<sockaddr*>(&from), length);
    }
  });

  std::array<std::uint8_t, 208> datagram{};
  std::array<std::uint8_t, 2048> reply{};
  for (auto _ : state) {
    sendto(client, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&echo_address),
           sizeof echo_address);
    benchmark::DoNotOptimize(recv(client, reply.data(), reply.size(), 0));
  }
  state.SetItemsProcessed(state.iterations());

  const std::uint8_t stop = 0;
  sendto(client, &stop, 1, 0, reinterpret_cast<sockaddr*>(&echo_address), sizeof echo_address);
  echoer.join();
  close(client);
  close(echo);
}
BENCHMARK(BM_UdpEchoLoopback)->UseRealTime();

}  // namespace
}  // namespace corvane
