#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "protocol/datagram_type.h"

namespace corvane {

// A public channel as the server names it.
struct PublicChannel {
  std::string name;   // at most 25 characters
  bool state = true;  // clients may select it
};

// The channel a private code opens.
struct PrivateChannel {
  std::int32_t number = 0;  // 101 to 999
  std::string name;         // at most 25 characters
  bool state = true;
};

inline constexpr std::int32_t kPublicChannels = 100;
inline constexpr std::int32_t kFirstPrivateChannel = 101;
inline constexpr std::int32_t kLastChannel = 999;
inline constexpr std::size_t kChannelNameLength = 25;
inline constexpr std::size_t kChannelCodeLength = 10;

// Everything the server can be told. The defaults are those of the program without a
// configuration file.
struct ServerConfig {
  std::string bind_address = "0.0.0.0";
  std::uint16_t control_port = kServerControlPort;  // 0: the system chooses
  std::uint16_t probe_port = kServerProbePort;      // 0: the system chooses

  // The flag service: flag pictures over HTTP on this TCP port of bind_address, off when
  // not set (0: the system chooses). They come from `flags_folder`, or when that is empty
  // from the flags shipped with the server.
  std::optional<std::uint16_t> http_port;
  std::string flags_folder;
  // Flag requests served at once; a connection beyond them is closed at once.
  std::size_t http_connections = 64;

  // Channels 1 to 100 at index 0 to 99: "Channel 1" to "Channel 100", all selectable.
  std::array<PublicChannel, kPublicChannels> public_channels = DefaultPublicChannels();
  // Code (case-sensitive, 1 to 10 characters) to the channel it opens.
  std::map<std::string, PrivateChannel> private_codes;

  // Answers per second and burst per source address; a rate of 0 turns the limit off.
  double answers_per_second = 20;
  double answer_burst = 60;
  // Datagrams per second and burst the server sends to one destination address, answers
  // and passed-on announcements together; a rate of 0 turns the limit off. Generous: a
  // client on a channel of 100 that announce every 10 s is sent about 10 a second.
  double sends_per_second = 200;
  double send_burst = 400;
  // The same, on top of the above, for what an address the server began to send to less
  // than `new_destination_period` ago is sent beyond one answer per request (the rest of a
  // member list, passed-on announcements): what requests with a forged source can draw onto
  // a third party. A newcomer's member list is completed by the members' own announcements.
  double new_sends_per_second = 1;
  double new_send_burst = 8;
  std::chrono::milliseconds new_destination_period{40000};
  // Clients (ClientIDs) kept per source address; an announcement of a new ClientID from an
  // address that has as many is not taken.
  std::size_t clients_per_address = 16;
  // Members a channel takes at most; an announcement that would join a full channel is not
  // acted on, since passing each announcement on costs the server once per member.
  std::size_t members_per_channel = 500;
  // Join and leave lines written per address block (a /24) a minute; the rest of that
  // minute's joins and leaves from the block are summed up in one line when it ends.
  std::size_t log_lines_per_block = 20;

  // A client whose last announcement lies further back is dropped.
  std::chrono::milliseconds silence_limit{30000};
  // Bounds on what the server keeps, so that a flood of made-up sources cannot exhaust
  // its memory: clients, rate limit entries, remembered source endpoints.
  std::size_t max_clients = 100000;
  std::size_t max_rate_entries = 65536;
  std::size_t max_heard_sources = 65536;
  // How long a source endpoint counts as heard after its last datagram.
  std::chrono::milliseconds heard_memory{120000};

  static std::array<PublicChannel, kPublicChannels> DefaultPublicChannels();
};

}  // namespace corvane
