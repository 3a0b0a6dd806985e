// corvane-loadgen: thousands of clients of a corvane-server on loopback, each with a control
// socket of its own on one of many 127.x addresses. Clients join as real ones do (register,
// probe, announce on their channel), then announce again in turn at a steady rate for a
// measured window. Each announcement carries its sequence number as the alias, so the
// announcements the server passed on can be told apart in what the clients receive.
//
// With --again each client announces itself a second time after all have joined, as its
// next keep-alive would: what the server dropped when it fell behind is taken then.
//
// With --echo the same clients send the same datagrams to a plain UDP echo instead and
// nothing joins: the baseline measured the same way.
//
// Prints key=value lines: "joined ..." after the joins, "window ..." after the window (none
// with --seconds 0), with the CPU ticks (user + system) the --watch process spent in it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "protocol/client_datagrams.h"
#include "protocol/control_datagram.h"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string server = "127.0.9.230";
  std::uint16_t control = kServerControlPort;
  std::uint16_t probe = kServerProbePort;
  bool echo = false;
  bool again = false;  // each client announces once more after the joins (its keep-alive)
  std::vector<int> nets = {6, 7, 8};  // third byte of 127.0.N.1 to 127.0.N.254
  int per_address = 66;
  int clients = 5000;
  int first = 0;  // the first client's number: several generators share out the clients
  int channels = 100;
  double join_rate = 5000;  // clients joining per second
  double rate = 1000;       // announcements per second in the window
  double seconds = 20;      // the window
  double settle = 3;        // between the joins and the window
  pid_t watch = 0;
};

bool ParseNumber(std::string_view text, auto& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name == "--echo" || name == "--again") {
      (name == "--echo" ? o.echo : o.again) = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string_view value = argv[++i];
    bool ok = true;
    if (name == "--server") {
      o.server = value;
    } else if (name == "--control") {
      ok = ParseNumber(value, o.control);
    } else if (name == "--probe") {
      ok = ParseNumber(value, o.probe);
    } else if (name == "--nets") {
      o.nets.clear();
      std::stringstream list{std::string(value)};
      for (std::string net; ok && std::getline(list, net, ',');) {
        int n = 0;
        ok = ParseNumber(std::string_view(net), n) && n >= 0 && n <= 255;
        o.nets.push_back(n);
      }
    } else if (name == "--per-address") {
      ok = ParseNumber(value, o.per_address) && o.per_address > 0;
    } else if (name == "--first") {
      ok = ParseNumber(value, o.first) && o.first >= 0;
    } else if (name == "--clients") {
      ok = ParseNumber(value, o.clients) && o.clients > 0;
    } else if (name == "--channels") {
      ok = ParseNumber(value, o.channels) && o.channels >= 1 && o.channels <= 999;
    } else if (name == "--join-rate") {
      ok = ParseNumber(value, o.join_rate) && o.join_rate > 0;
    } else if (name == "--rate") {
      ok = ParseNumber(value, o.rate) && o.rate > 0;
    } else if (name == "--seconds") {
      ok = ParseNumber(value, o.seconds) && o.seconds >= 0;
    } else if (name == "--settle") {
      ok = ParseNumber(value, o.settle) && o.settle >= 0;
    } else if (name == "--watch") {
      ok = ParseNumber(value, o.watch);
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  return !o.nets.empty() && static_cast<long>(o.nets.size()) * 254 * o.per_address >=
                                static_cast<long>(o.first) + o.clients;
}

// User plus system CPU ticks of a process, from /proc/PID/stat; 0 when there is none.
long CpuTicks(pid_t pid) {
  if (pid == 0) return 0;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  long ticks = 0;
  for (int n = 3; fields >> field; ++n) {  // field 3 is the state
    if (n == 14 || n == 15) ticks += std::stol(field);
    if (n == 15) break;
  }
  return ticks;
}

// Nanoseconds the process has waited, runnable, for a CPU (/proc/PID/schedstat); 0 when
// there is none.
long long RunQueueWait(pid_t pid) {
  if (pid == 0) return 0;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  long long running = 0;
  long long waiting = 0;
  stat >> running >> waiting;
  return waiting;
}

// Datagrams the kernel dropped at these sockets (full receive buffers), from /proc/net/udp.
long Drops(const std::unordered_set<unsigned long>& inodes) {
  std::ifstream table("/proc/net/udp");
  std::string line;
  std::getline(table, line);  // header
  long drops = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string f;
    unsigned long inode = 0;
    long dropped = 0;
    for (int n = 0; fields >> f; ++n) {
      if (n == 9) inode = std::stoul(f);
      if (n == 12) dropped = std::stol(f);
    }
    if (inodes.contains(inode)) drops += dropped;
  }
  return drops;
}

class LoadClients {
 public:
  explicit LoadClients(const Options& o) : o_(o), epoll_(epoll_create1(EPOLL_CLOEXEC)) {
    server_.sin_family = AF_INET;
    inet_pton(AF_INET, o.server.c_str(), &server_.sin_addr);
    seen_.reserve(static_cast<std::size_t>(o.rate * o.seconds) + 1024);
  }

  // Opens the sockets; unless echoing, each client registers, probes and announces.
  bool Join() {
    const auto start = Clock::now();
    for (int i = 0; i < o_.clients; ++i) {
      while (Elapsed(start) * o_.join_rate < i) Receive(1);
      if (!Open(i)) return false;
      if (o_.echo) continue;
      const char* lan = address_of_[i].c_str();
      Send(i, MakeRegisterRequest(lan), o_.control);
      Send(i, MakeProbeRequest(), o_.probe);
      Send(i, Announcement(i), o_.control);
    }
    if (o_.again && !o_.echo) {
      const auto second = Clock::now();
      for (int i = 0; i < o_.clients; ++i) {
        while (Elapsed(second) * o_.join_rate < i) Receive(1);
        Send(i, Announcement(i), o_.control);
      }
    }
    const double seconds = Elapsed(start);
    while (Elapsed(start) < seconds + o_.settle) Receive(10);
    std::printf("joined clients=%d seconds=%.2f received=%ld\n", o_.clients, seconds, received_);
    std::fflush(stdout);
    return true;
  }

  // Announcements at the steady rate for the window, each client in turn.
  void Window() {
    received_ = 0;
    handled_ = 0;
    seen_.clear();
    first_of_window_ = sequence_;
    const long drops0 = Drops(inodes_);
    const long ticks0 = CpuTicks(o_.watch);
    const long long waited0 = RunQueueWait(o_.watch);
    const auto start = Clock::now();
    long sent = 0;
    while (Elapsed(start) < o_.seconds) {
      const long due = static_cast<long>(Elapsed(start) * o_.rate);
      for (; sent < due; ++sent) {
        const int i = static_cast<int>(next_++ % static_cast<unsigned long>(o_.clients));
        Send(i, Announcement(i), o_.control);
      }
      Receive(1);
    }
    const long ticks1 = CpuTicks(o_.watch);
    const long long waited = RunQueueWait(o_.watch) - waited0;
    const auto drain = Clock::now();  // what is on its way still arrives
    while (std::chrono::duration<double>(Clock::now() - drain).count() < 0.5) Receive(10);
    const long drops = Drops(inodes_) - drops0;
    std::printf(
        "window seconds=%.2f announcements=%ld handled=%ld received=%ld dropped=%ld "
        "ticks=%ld hz=%ld waited=%.2f\n",
        o_.seconds, sent, o_.echo ? received_ + drops : handled_, received_, drops, ticks1 - ticks0,
        sysconf(_SC_CLK_TCK), static_cast<double>(waited) / 1e9);
    std::fflush(stdout);
  }

 private:
  static double Elapsed(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
  }

  std::string AddressOf(int i) const {
    const int a = (o_.first + i) / o_.per_address;
    return "127.0." + std::to_string(o_.nets[static_cast<std::size_t>(a / 254)]) + "." +
           std::to_string(a % 254 + 1);
  }

  bool Open(int i) {
    address_of_.push_back(AddressOf(i));
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address_of_.back().c_str(), &local.sin_addr);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      std::fprintf(stderr, "corvane-loadgen: socket %d on %s: %s\n", i, address_of_.back().c_str(),
                   std::strerror(errno));
      return false;
    }
    struct stat st {};
    fstat(fd, &st);
    inodes_.insert(st.st_ino);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u32 = static_cast<std::uint32_t>(i);
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    fds_.push_back(fd);
    return true;
  }

  TDatagram Announcement(int i) {
    const std::string id = std::to_string(100000000000LL + o_.first + i);
    const std::string alias = std::to_string(sequence_++);
    return MakeAnnounce({.Channel = (o_.first + i) % o_.channels + 1,
                         .ClientID = id,
                         .UserName = alias,
                         .LanAddress = address_of_[static_cast<std::size_t>(i)],
                         .PeerPort = 40000});
  }

  void Send(int i, const TDatagram& datagram, std::uint16_t port) {
    sockaddr_in to = server_;
    to.sin_port = htons(port);
    sendto(fds_[static_cast<std::size_t>(i)], datagram.data(), datagram.size(), 0,
           reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

  // Reads whatever has arrived, waiting at most `ms` for the first.
  void Receive(int ms) {
    epoll_event events[256];
    const int n = epoll_wait(epoll_, events, 256, ms);
    for (int e = 0; e < n; ++e) {
      const int fd = fds_[events[e].data.u32];
      constexpr unsigned kBatch = 16;
      mmsghdr messages[kBatch]{};
      iovec iov[kBatch];
      for (unsigned m = 0; m < kBatch; ++m) {
        iov[m] = {buffers_[m].data(), buffers_[m].size()};
        messages[m].msg_hdr.msg_iov = &iov[m];
        messages[m].msg_hdr.msg_iovlen = 1;
      }
      int got = 0;
      while ((got = recvmmsg(fd, messages, kBatch, MSG_DONTWAIT, nullptr)) > 0) {
        received_ += got;
        if (!o_.echo) {
          for (int m = 0; m < got; ++m) Count(buffers_[m], messages[m].msg_len);
        }
        if (got < static_cast<int>(kBatch)) break;
      }
    }
  }

  // A passed-on announcement made from one of ours: its sequence number, counted once.
  void Count(const TDatagram& bytes, unsigned length) {
    if (length != kDatagramSize || bytes[0] != static_cast<std::uint8_t>(TDatagramType::dgAnnounce))
      return;
    const TControlDatagram d = DecodeControlDatagram(bytes);
    long sequence = 0;
    const std::string_view alias = d.UserName.view();
    if (!ParseNumber(alias, sequence) || sequence < first_of_window_) return;
    if (seen_.insert(sequence).second) ++handled_;
  }

  const Options& o_;
  int epoll_;
  sockaddr_in server_{};
  std::vector<int> fds_;
  std::vector<std::string> address_of_;
  std::unordered_set<unsigned long> inodes_;
  std::unordered_set<long> seen_;
  std::array<TDatagram, 16> buffers_{};
  unsigned long next_ = 0;
  long sequence_ = 0;
  long first_of_window_ = 0;
  long received_ = 0;
  long handled_ = 0;
};

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
  corvane::Options options;
  if (!corvane::ParseOptions(argc, argv, options)) {
    std::cerr << "usage: corvane-loadgen [--server ADDRESS] [--control PORT] [--probe PORT]\n"
                 "  [--echo] [--again] [--nets 6,7,8] [--per-address K] [--first F] [--clients N]\n"
                 "  [--channels C]"
                 "  [--join-rate J] [--rate R] [--seconds S] [--settle S] [--watch PID]\n"
                 "(the nets' 254 addresses each times K must hold F + N clients)\n";
    return 2;
  }
  corvane::LoadClients clients(options);
  if (!clients.Join()) return 1;
  if (options.seconds > 0) clients.Window();
  return 0;
}
