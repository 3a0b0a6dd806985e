// A crowd of talkers for the receive benchmarks: N clients that announce themselves to a
// corvane-server on one channel and then talk without pause, each sending one dgVoice every
// 29 ms (640 samples at 22050 Hz) from its own socket to every other client the server
// names to it, as many clients talking at once would. The voice is real GSM 06.10 in
// 65-byte blocks. The talkers spread over consecutive loopback addresses, a few per address,
// and their sends over the buffer period. It stops by itself after the given time (or at
// SIGINT/SIGTERM) and logs its talkers off.
//
//   corvane-talker-load --server ADDRESS --first ADDRESS --talkers N [--per-address K]
//                       [--channel C] [--seconds S]
#include <arpa/inet.h>
#include <gsm.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "features/lb_des.h"
#include "protocol/client_datagrams.h"
#include "protocol/control_datagram.h"
#include "protocol/voice_payload.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace corvane;

// One buffer of the voice format: 640 samples at 22050 Hz.
constexpr auto kBufferPeriod = std::chrono::nanoseconds(640LL * 1000000000LL / 22050);
// How often each talker announces itself again (the server forgets a client after 30 s).
constexpr auto kAnnounceInterval = std::chrono::seconds(5);
// Distinct voice buffers the talkers cycle through: a little over a second of speech-like
// sound, so that no two buffers a talker sends in a row are alike.
constexpr int kVoiceBuffers = 37;

std::atomic<bool> stop_requested{false};

struct Options {
  std::string server;
  std::string first;
  int talkers = 0;
  int per_address = 10;
  int channel = 1;
  double seconds = 60;
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "corvane-talker-load: %s\nusage: corvane-talker-load --server ADDRESS --first "
               "ADDRESS --talkers N [--per-address K] [--channel C] [--seconds S] "
               "\n",
               why);
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (i + 1 >= argc) Usage("every option takes a value");
    const char* value = argv[++i];
    if (name == "--server") {
      o.server = value;
    } else if (name == "--first") {
      o.first = value;
    } else if (name == "--talkers") {
      o.talkers = std::atoi(value);
    } else if (name == "--per-address") {
      o.per_address = std::atoi(value);
    } else if (name == "--channel") {
      o.channel = std::atoi(value);
    } else if (name == "--seconds") {
      o.seconds = std::atof(value);
    } else {
      Usage("unknown option");
    }
  }
  if (o.server.empty() || o.first.empty()) Usage("--server and --first are needed");
  if (o.talkers < 1 || o.per_address < 1) Usage("--talkers and --per-address are at least 1");
  if (o.seconds <= 0 || o.seconds > 3600) Usage("--seconds is above 0 and at most 3600");
  return o;
}

std::uint32_t Address(const std::string& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) Usage("addresses are dotted IPv4");
  return ntohl(address.s_addr);
}

sockaddr_in SocketAddress(std::uint32_t address, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  a.sin_port = htons(port);
  return a;
}

std::string Dotted(std::uint32_t address) {
  in_addr a{htonl(address)};
  char text[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// The GSM bytes of kVoiceBuffers buffers of a voiced sound whose pitch and loudness drift.
std::vector<std::vector<std::uint8_t>> VoiceBuffers() {
  gsm g = gsm_create();
  int one = 1;
  gsm_option(g, GSM_OPT_WAV49, &one);
  std::vector<std::vector<std::uint8_t>> buffers;
  double phase = 0;
  for (int b = 0; b < kVoiceBuffers; ++b) {
    gsm_signal samples[640];
    for (int i = 0; i < 640; ++i) {
      const double t = (b * 640 + i) / 22050.0;
      const double pitch = 140 + 40 * std::sin(2 * M_PI * 0.7 * t);
      const double loudness = 0.5 + 0.5 * std::sin(2 * M_PI * 2.3 * t);
      phase += 2 * M_PI * pitch / 22050.0;
      const double v = loudness * (7000 * std::sin(phase) + 2500 * std::sin(3 * phase) +
                                   1200 * std::sin(7 * phase));
      samples[i] = static_cast<gsm_signal>(v);
    }
    std::vector<std::uint8_t> bytes(kMaxGsmBytes);
    for (int block = 0; block < 2; ++block) {
      int index = 0;
      gsm_option(g, GSM_OPT_FRAME_INDEX, &index);
      gsm_encode(g, samples + block * 320, bytes.data() + block * 65);
      gsm_encode(g, samples + block * 320 + 160, bytes.data() + block * 65 + 32);
    }
    buffers.push_back(std::move(bytes));
  }
  gsm_destroy(g);
  return buffers;
}

struct Talker {
  int socket = -1;
  TVoiceSender sender;
  TDatagram announce{};
  Clock::time_point next_announce;
  Clock::time_point next_voice;
  int next_buffer = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  std::signal(SIGINT, [](int) { stop_requested = true; });
  std::signal(SIGTERM, [](int) { stop_requested = true; });

  const sockaddr_in server = SocketAddress(Address(options.server), kServerControlPort);
  const std::uint32_t first = Address(options.first);
  const TLbDES cipher;  // the channel is plain: never used
  const std::vector<std::vector<std::uint8_t>> voice = VoiceBuffers();

  const Clock::time_point start = Clock::now();
  std::vector<Talker> talkers(static_cast<std::size_t>(options.talkers));
  for (int i = 0; i < options.talkers; ++i) {
    Talker& t = talkers[static_cast<std::size_t>(i)];
    const std::uint32_t address = first + static_cast<std::uint32_t>(i / options.per_address);
    t.socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    const sockaddr_in local = SocketAddress(address, 0);
    if (t.socket < 0 || bind(t.socket, reinterpret_cast<const sockaddr*>(&local), sizeof local)) {
      std::perror("corvane-talker-load: socket");
      return 1;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(t.socket, reinterpret_cast<sockaddr*>(&bound), &length);
    char id[13];
    std::snprintf(id, sizeof id, "7%011d", i);
    t.sender = {.Channel = options.channel,
                .ClientID = std::string_view(id),
                .PeerPort = ntohs(bound.sin_port),
                .Encrypted = false};
    const std::string name = "talker" + std::to_string(i);
    t.announce = MakeAnnounce({.Channel = options.channel,
                               .ClientID = t.sender.ClientID,
                               .UserName = std::string_view(name),
                               .LanAddress = std::string_view(Dotted(address)),
                               .PeerPort = t.sender.PeerPort,
                               .EncryptedMode = t.sender.Encrypted});
    // A few announcements a millisecond, so that the server's socket queue takes them all;
    // the talkers' buffers are spread evenly over one period.
    t.next_announce = start + std::chrono::microseconds(500) * i;
    t.next_voice = start + kBufferPeriod * i / options.talkers;
    t.next_buffer = i % kVoiceBuffers;
  }

  const auto send = [](const Talker& t, std::span<const std::uint8_t> bytes,
                       const sockaddr_in& to) {
    sendto(t.socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
           sizeof to);
  };
  const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(options.seconds));
  Clock::time_point next_read = start;
  std::uint64_t sent = 0;
  // The clients that are not talkers of ours, as the server's announcements name them: the
  // voice goes to each of them, as a real client's would.
  struct Listener {
    std::string id;
    sockaddr_in to;
  };
  std::vector<Listener> listeners;
  const auto ours = [&](std::string_view id) {
    if (id.size() != 12 || id[0] != '7') return false;
    const int index = std::atoi(std::string(id.substr(1)).c_str());
    return index >= 0 && index < options.talkers;
  };
  while (!stop_requested && Clock::now() < end) {
    const Clock::time_point now = Clock::now();
    for (Talker& t : talkers) {
      if (t.next_announce > now) continue;
      send(t, t.announce, server);
      t.next_announce += kAnnounceInterval;
    }
    if (now >= next_read) {
      // What arrives (passed-on announcements, the listeners' keep-alives) is read now and
      // then, so that the sockets' queues do not fill.
      next_read = now + std::chrono::milliseconds(50);
      std::array<std::uint8_t, kDatagramSize> in{};
      for (const Talker& t : talkers) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        while (recvfrom(t.socket, in.data(), in.size(), 0, reinterpret_cast<sockaddr*>(&from),
                        &length) >= 0) {
          if (from.sin_addr.s_addr != server.sin_addr.s_addr || from.sin_port != server.sin_port ||
              in[0] != static_cast<std::uint8_t>(TDatagramType::dgAnnounce)) {
            continue;
          }
          const TControlDatagram a = DecodeControlDatagram(in);
          if (ours(a.ClientID.view()) || a.PeerPort < 1 || a.PeerPort > 0xFFFF) continue;
          in_addr address{};
          if (inet_pton(AF_INET, a.PublicAddress.str().c_str(), &address) != 1) continue;
          sockaddr_in to =
              SocketAddress(ntohl(address.s_addr), static_cast<std::uint16_t>(a.PeerPort));
          bool known = false;
          for (Listener& l : listeners) {
            if (l.id == a.ClientID.view()) {
              l.to = to;
              known = true;
            }
          }
          if (!known) {
            listeners.push_back({std::string(a.ClientID.view()), to});
            std::printf("corvane-talker-load: talking to %s at %s:%d\n", a.ClientID.str().c_str(),
                        a.PublicAddress.str().c_str(), a.PeerPort);
            std::fflush(stdout);
          }
        }
      }
    }
    for (Talker& t : talkers) {
      if (t.next_voice > now) continue;
      const auto datagram =
          MakeVoice(t.sender, voice[static_cast<std::size_t>(t.next_buffer)], cipher);
      t.next_buffer = (t.next_buffer + 1) % kVoiceBuffers;
      t.next_voice += kBufferPeriod;
      for (const Listener& l : listeners) send(t, *datagram, l.to);
      ++sent;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (const Talker& t : talkers) {
    send(t, MakeLogoff(t.sender.ClientID.view()), server);
    close(t.socket);
  }
  std::printf("corvane-talker-load: %d talkers sent %llu voice buffers\n", options.talkers,
              static_cast<unsigned long long>(sent));
  return 0;
}
