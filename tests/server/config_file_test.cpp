/*
 * Checks ParseServerConfig, which turns configuration text into one variant holding either a
 * ServerConfig or an error string, and LoadServerConfig, which reads a file. One case sets keys in
 * every section and checks that channels left unset keep their defaults. One parses empty text,
 * one table walks malformed lines and checks that each error names the offending line, and one
 * reads a file that cannot be opened.
 */
#include "server/config_file.h"

#include <gmock/gmock.h>

namespace corvane {
namespace {

using testing::HasSubstr;

TEST(ConfigFile, ReadsEverySectionAndKeepsDefaultsForTheRest) {
  // Channel 100's value has leading blanks and a comma, and comes back trimmed with the comma
  // kept; the code header keeps its inner blank, so its code is CLUB 1.
  const auto result = ParseServerConfig(R"(# a comment
; another

[server]
bind = 127.0.0.1
control_port = 17733
probe_port=0

[http]
port = 7780
flags = /srv/flags
connections = 8

[limits]
answers_per_second = 5.5
answer_burst = 12
sends_per_second = 50
send_burst = 75
clients_per_address = 4
new_sends_per_second = 1
new_send_burst = 3
max_clients = 2000
members_per_channel = 50
log_lines_per_block = 0

[channels]
1 = Lobby
100 =  Night owls, after 22:00
closed = 20, 30-32

[code CLUB 1]
channel = 101
name = Club net

[code Esecret]
channel = 999
name = Quiet room
state = 0
)");
  // On failure the variant holds the error text, which the streamed message prints.
  ASSERT_TRUE(std::holds_alternative<ServerConfig>(result)) << std::get<std::string>(result);
  const auto& config = std::get<ServerConfig>(result);
  EXPECT_EQ(config.bind_address, "127.0.0.1");
  EXPECT_EQ(config.control_port, 17733);
  EXPECT_EQ(config.probe_port, 0);
  EXPECT_EQ(config.http_port, 7780);
  EXPECT_EQ(config.flags_folder, "/srv/flags");
  EXPECT_EQ(config.http_connections, 8u);
  EXPECT_EQ(config.answers_per_second, 5.5);
  EXPECT_EQ(config.answer_burst, 12);
  EXPECT_EQ(config.sends_per_second, 50);
  EXPECT_EQ(config.send_burst, 75);
  EXPECT_EQ(config.clients_per_address, 4u);
  EXPECT_EQ(config.new_sends_per_second, 1);
  EXPECT_EQ(config.new_send_burst, 3);
  EXPECT_EQ(config.max_clients, 2000u);
  EXPECT_EQ(config.members_per_channel, 50u);
  EXPECT_EQ(config.log_lines_per_block, 0u);

  // public_channels is indexed by channel number minus one, so channel 1 is at 0 and channel 100
  // at 99; channel 2, never named, gets the generated name.
  EXPECT_EQ(config.public_channels[0].name, "Lobby");
  EXPECT_EQ(config.public_channels[1].name, "Channel 2");
  EXPECT_EQ(config.public_channels[99].name, "Night owls, after 22:00");
  // closed = 20, 30-32 covers 20, 30, 31 and 32; the neighbours 29 and 33, at indices 28 and 32,
  // stay open.
  for (const int closed : {20, 30, 31, 32}) {
    EXPECT_FALSE(config.public_channels[static_cast<std::size_t>(closed - 1)].state) << closed;
  }
  EXPECT_TRUE(config.public_channels[28].state);
  EXPECT_TRUE(config.public_channels[32].state);

  // The header text after code becomes the map key; a code without a state line is open, while
  // state = 0 closes it.
  ASSERT_EQ(config.private_codes.size(), 2u);
  const PrivateChannel& club = config.private_codes.at("CLUB 1");
  EXPECT_EQ(club.number, 101);
  EXPECT_EQ(club.name, "Club net");
  EXPECT_TRUE(club.state);
  const PrivateChannel& quiet = config.private_codes.at("Esecret");
  EXPECT_EQ(quiet.number, 999);
  EXPECT_FALSE(quiet.state);
}

TEST(ConfigFile, EmptyTextGivesTheDefaults) {
  const auto result = ParseServerConfig("");
  ASSERT_TRUE(std::holds_alternative<ServerConfig>(result));
  const auto& config = std::get<ServerConfig>(result);
  // These are the defaults that the full case above replaces.
  EXPECT_EQ(config.bind_address, "0.0.0.0");
  EXPECT_EQ(config.control_port, 7733);
  EXPECT_EQ(config.probe_port, 7732);
  EXPECT_FALSE(config.http_port.has_value());  // no flag service
  EXPECT_EQ(config.flags_folder, "");          // the shipped flags
  EXPECT_EQ(config.public_channels[41].name, "Channel 42");
  EXPECT_TRUE(config.private_codes.empty());
}

TEST(ConfigFile, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each message is matched as a substring. A code section with no channel is reported at its
  // header's line, not where the section ends, and a repeated code at its second header. Burst
  // limits refuse 0.5 as below one, while whole-number keys refuse 2.5 and 1e30.
  const Case cases[] = {
      {"bind = 1.2.3.4", "line 1: key outside a section"},
      {"[server]\nbind = localhost", "line 2: bind takes a dotted IPv4 address"},
      {"[server]\n\ncontrol_port = 65536", "line 3: a port"},
      {"[server]\nprobe_port = -1", "line 2: a port"},
      {"[server]\nport = 1", "line 2: unknown key port in [server]"},
      {"[http]\nport = http", "line 2: a port"},
      {"[http]\nflags =", "line 2: flags names a folder"},
      {"[http]\nconnections = 0", "line 2: connections is a whole number of at least 1"},
      {"[http]\nconnections = many", "line 2: connections is a whole number of at least 1"},
      {"[http]\nroot = /", "line 2: unknown key root in [http]"},
      {"[server", "line 1: a section header ends with ]"},
      {"[misc]", "line 1: unknown section [misc]"},
      {"[server]\njust text", "line 2: expected key = value"},
      {"[limits]\nanswers_per_second = fast", "line 2: answers_per_second takes a number"},
      {"[limits]\nanswer_burst = 0.5", "line 2: answer_burst is at least 1"},
      {"[limits]\nsend_burst = 0", "line 2: send_burst is at least 1"},
      {"[limits]\nsends_per_second = -1", "line 2: sends_per_second takes a number"},
      {"[limits]\nclients_per_address = 0", "line 2: clients_per_address is a whole number"},
      {"[limits]\nclients_per_address = 2.5", "line 2: clients_per_address is a whole number"},
      {"[limits]\nmax_clients = 1e30", "line 2: max_clients is a whole number"},
      {"[limits]\nmembers_per_channel = 0", "line 2: members_per_channel is a whole number"},
      {"[limits]\nnew_send_burst = 0", "line 2: new_send_burst is at least 1"},
      {"[channels]\n0 = Zero", "line 2: public channels are numbered 1 to 100, not 0"},
      {"[channels]\n101 = Private", "line 2: public channels are numbered 1 to 100, not 101"},
      {"[channels]\n5 = A name of twenty-six chars", "line 2: a channel name has at most 25"},
      {"[channels]\nclosed = 9-3", "line 2: a range runs from low to high"},
      {"[channels]\nclosed = 5, x", "line 2: public channels are numbered 1 to 100, not x"},
      {"[code ]", "line 1: a channel code has 1 to 10 characters"},
      {"[code ELEVENCHARS]", "line 1: a channel code has 1 to 10 characters"},
      {"[code A]\nchannel = 100", "line 2: a private channel is numbered 101 to 999"},
      {"[code A]\nchannel = 1000", "line 2: a private channel is numbered 101 to 999"},
      {"[code A]\nchannel = 101\nstate = yes", "line 3: state is 0 or 1"},
      {"[code A]\nname = No channel\n[server]", "line 1: channel code A has no channel"},
      {"[code A]\nchannel = 101\n[code A]\nchannel = 102", "line 3: channel code A given twice"},
  };
  // A case passes only when the parser refuses the text; a ServerConfig result fails the assertion
  // and ends the test.
  for (const Case& c : cases) {
    const auto result = ParseServerConfig(c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.text;
    EXPECT_THAT(std::get<std::string>(result), HasSubstr(c.error)) << c.text;
  }
}

TEST(ConfigFile, UnreadableFileIsAnError) {
  // The path's folder does not exist, so reading fails before any parsing.
  const auto result = LoadServerConfig("/nonexistent/corvane-server.ini");
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_THAT(std::get<std::string>(result), HasSubstr("cannot read"));
}

}  // namespace
}  // namespace corvane
