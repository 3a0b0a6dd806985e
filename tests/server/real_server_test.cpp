// The built corvane-server on 127.0.0.1 with ports the system chooses, talked to with
// real sockets.
#include <gmock/gmock.h>
#include <signal.h>

#include <fstream>
#include <regex>

#include "protocol/client_datagrams.h"
#include "protocol/control_datagram.h"
#include "protocol/peer_datagram.h"
#include "protocol/receive.h"
#include "server/server_process.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""s;
using testing::HasSubstr;

// Every wait in these tests, for a datagram, for the server's first line or for its exit, gives up
// after this long, so a silent server fails a test instead of hanging it.
constexpr auto kPatience = 5s;

// Writes `text` to a file of that name in the test's temporary directory and returns its path;
// std::ofstream truncates, so a file of the same name is replaced, and each test passes its own
// name.
std::string WriteConfig(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

// Waits for one datagram and checks that it parses as a control datagram of `type`; on silence or
// unparsable bytes it records a failure and returns a default datagram, so the caller's field
// checks then fail instead of reading nothing.
TControlDatagram Expect(LoopbackSocket& socket, TDatagramType type) {
  const auto bytes = socket.Receive(kPatience);
  if (!bytes) {
    ADD_FAILURE() << "nothing arrived";
    return {};
  }
  const auto datagram = ReadControlSocket(*bytes);
  EXPECT_TRUE(datagram && datagram->Type == type);
  return datagram.value_or(TControlDatagram{});
}

TEST(RealServer, ServesClientsOnLoopbackAndStopsCleanlyOnSigterm) {
  const std::string config = WriteConfig("corvane-server-real.ini",
                                         "[server]\nbind = 127.0.0.1\n"
                                         "control_port = 0\nprobe_port = 0\n");
  // With both ports 0 the system picks them, so the test learns them only from the first line the
  // server prints.
  ServerProcess server({"--config", config});
  const auto listening = server.ReadLine(kPatience);
  ASSERT_TRUE(listening) << server.Errors();
  std::smatch ports;
  const std::regex pattern(
      "listening: control 127\\.0\\.0\\.1:(\\d+), probe 127\\.0\\.0\\.1:(\\d+)");
  // ports[1] is the control port and ports[2] the probe port, in the order the listening line
  // names them.
  ASSERT_TRUE(std::regex_search(*listening, ports, pattern)) << *listening;
  const auto control = static_cast<std::uint16_t>(std::stoi(ports[1]));
  const auto probe = static_cast<std::uint16_t>(std::stoi(ports[2]));

  // a_control and b_control are two clients' control sockets; a_peer is the first client's peer
  // socket, whose port the probe reply must report.
  LoopbackSocket a_control, a_peer, b_control;
  for (LoopbackSocket* client : {&a_control, &b_control}) {
    client->SendTo(control, MakeRegisterRequest("127.0.0.1"));
    // The registration reply carries the address the server saw the request come from, here the
    // loopback address.
    EXPECT_EQ(Expect(*client, TDatagramType::dgRegister).PublicAddress, "127.0.0.1");
  }

  a_peer.SendTo(probe, MakeProbeRequest());
  const auto probe_reply = a_peer.Receive(kPatience);
  ASSERT_TRUE(probe_reply);
  const auto probed = ReadPeerSocket(*probe_reply);
  ASSERT_TRUE(probed && std::holds_alternative<TPeerDatagram>(*probed));
  EXPECT_EQ(std::get<TPeerDatagram>(*probed).Type, TDatagramType::dgProbe);
  // The reply reports the port the probe came from, which on loopback, with nothing translating
  // it, equals a_peer's own port.
  EXPECT_EQ(std::get<TPeerDatagram>(*probed).PeerPort, a_peer.Port());

  a_control.SendTo(control, MakeAnnounce({.Channel = 5,
                                          .ClientID = "111111111111",
                                          .UserName = "alice",
                                          .PeerPort = a_peer.Port()}));
  // a is on channel 5 before b announces, so b is told of a, and a is then told of b; each learns
  // the other's public address and announced peer port.
  b_control.SendTo(
      control,
      MakeAnnounce(
          {.Channel = 5, .ClientID = "222222222222", .UserName = "bob", .PeerPort = 40000}));
  const TControlDatagram b_learns = Expect(b_control, TDatagramType::dgAnnounce);
  EXPECT_EQ(b_learns.ClientID, "111111111111");
  EXPECT_EQ(b_learns.UserName, "alice");
  EXPECT_EQ(b_learns.PublicAddress, "127.0.0.1");
  EXPECT_EQ(b_learns.PeerPort, a_peer.Port());
  const TControlDatagram a_learns = Expect(a_control, TDatagramType::dgAnnounce);
  EXPECT_EQ(a_learns.ClientID, "222222222222");
  EXPECT_EQ(a_learns.PeerPort, 40000);

  // A registration carrying version "1.2" is answered with dgWrongVersion, not dgRegister.
  TControlDatagram old;
  old.Type = TDatagramType::dgRegister;
  old.Version = "1.2";
  a_control.SendTo(control, EncodeControlDatagram(old));
  Expect(a_control, TDatagramType::dgWrongVersion);

  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(kPatience), 0) << server.Errors();
  // Join lines give the ClientID, the quoted user name and address:port; they are checked after
  // the server has exited.
  EXPECT_THAT(server.Output(), HasSubstr("join 111111111111 \"alice\" 127.0.0.1:"));
  EXPECT_THAT(server.Output(), HasSubstr("join 222222222222 \"bob\" 127.0.0.1:"));
  EXPECT_THAT(server.Output(), HasSubstr("stopping on SIGTERM"));
}

// On a server bound to every address, each answer leaves from the address its request was
// sent to: a client accepts datagrams only from the server's address.
TEST(RealServer, AnswersFromTheAddressTheRequestArrivedAt) {
  const std::string config =
      WriteConfig("corvane-server-any.ini", "[server]\ncontrol_port = 0\nprobe_port = 0\n");
  ServerProcess server({"--config", config});
  const auto listening = server.ReadLine(kPatience);
  ASSERT_TRUE(listening) << server.Errors();
  std::smatch ports;
  const std::regex pattern("listening: control 0\\.0\\.0\\.0:(\\d+), probe 0\\.0\\.0\\.0:(\\d+)");
  ASSERT_TRUE(std::regex_search(*listening, ports, pattern)) << *listening;
  const auto control = static_cast<std::uint16_t>(std::stoi(ports[1]));
  const auto probe = static_cast<std::uint16_t>(std::stoi(ports[2]));

  // ASSERT_TRUE inside this lambda returns from the lambda only, so the test goes on after a
  // missing arrival with that failure recorded.
  auto expect_from = [&](LoopbackSocket& socket, const char* address, std::uint16_t port) {
    const auto arrival = socket.ReceiveFrom(kPatience);
    ASSERT_TRUE(arrival) << "nothing arrived from " << address;
    EXPECT_EQ(arrival->address, address);
    EXPECT_EQ(arrival->port, port);
  };
  // Answers: registration and probe, to each of three loopback addresses.
  for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3"}) {
    LoopbackSocket client, peer;
    // The third argument picks the destination; being bound to every address, the server has the
    // same two ports on each loopback address.
    client.SendTo(control, MakeRegisterRequest("127.0.0.1"), address);
    expect_from(client, address, control);
    peer.SendTo(probe, MakeProbeRequest(), address);
    expect_from(peer, address, probe);
  }

  // Passed on and listed: each client hears the other from the address it talks to.
  LoopbackSocket a, b;
  a.SendTo(control, MakeAnnounce({.Channel = 7, .ClientID = "111111111111", .PeerPort = 4000}),
           "127.0.0.2");
  b.SendTo(control, MakeAnnounce({.Channel = 7, .ClientID = "222222222222", .PeerPort = 4001}),
           "127.0.0.3");
  expect_from(a, "127.0.0.2", control);  // b passed on
  expect_from(b, "127.0.0.3", control);  // a listed

  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(kPatience), 0) << server.Errors();
}

TEST(RealServer, CommandLineOutcomes) {
  // taken keeps its port bound for the whole test, so a server told to use it as control_port
  // cannot bind it and exits with status 1.
  LoopbackSocket taken;
  const std::string bad_config = WriteConfig("corvane-server-bad.ini", "[server]\nport = 1\n");
  const std::string busy =
      WriteConfig("corvane-server-busy.ini",
                  "[server]\nbind = 127.0.0.1\ncontrol_port = " + std::to_string(taken.Port()) +
                      "\nprobe_port = 0\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* output;  // in standard output, or standard error when the status is not 0
  };
  // Status 0 is help, 2 a bad command line or config, and 1 a port that cannot be bound.
  const Case cases[] = {
      {{"--help"}, 0, "Usage: corvane-server"},
      {{"--verbose"}, 2, "unknown option --verbose"},
      {{"--bind"}, 2, "--bind needs a value"},
      {{"--bind", "example.org"}, 2, "--bind takes a dotted IPv4 address"},
      {{"--config", "/nonexistent.ini"}, 2, "cannot read /nonexistent.ini"},
      {{"--config", bad_config}, 2, "line 2: unknown key port in [server]"},
      {{"--config", busy}, 1, "cannot bind the control port 127.0.0.1:"},
  };
  for (const Case& c : cases) {
    ServerProcess server(c.args);
    // c.args[0] names the failing case in the message.
    EXPECT_EQ(server.Wait(kPatience), c.status) << c.args[0];
    EXPECT_THAT(c.status == 0 ? server.Output() : server.Errors(), HasSubstr(c.output))
        << c.args[0];
  }
}

}  // namespace
}  // namespace corvane
