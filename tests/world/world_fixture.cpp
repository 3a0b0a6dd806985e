/*
 * Builds the simulated world that the world tests run in: settings helpers that write into the
 * "Corvane" section, a client wired to fakes on its own host, and a fixture that owns the hosts,
 * server and clients. WorldClient fills in default settings, lets the test override them, creates
 * the core and its recorders, and only then starts it. Sent, SentTo, Control and Peer read the
 * network log that the fixture turns on, and Act posts UI actions onto a client's host loop.
 */
#include "world/world_fixture.h"

#include <algorithm>

#include "protocol/receive.h"

namespace corvane {
namespace {

constexpr std::string_view kSection = "Corvane";

}  // namespace

void SetText(MemorySettingsStore& store, std::string_view key, std::string_view text) {
  store.PutText(kSection, key, text);
}

void SetFlag(MemorySettingsStore& store, std::string_view key, bool on) {
  // Flags are stored as the text "1" or "0".
  store.PutText(kSection, key, on ? "1" : "0");
}

WorldClient::WorldClient(SimHost& sim_host, std::function<void(MemorySettingsStore&)> settings,
                         bool voice)
    : host(sim_host) {
  if (voice) {
    wave = std::make_unique<SimWaveDevices>(host);
    serial = std::make_unique<FakeSerialPort>(host);
    foot_switch = std::make_unique<FakeSerialPort>(host);
  }
  SetText(store, "UserName", host.Name());
  SetText(store, "ServerHost", kServerAddress);
  // The test's callback runs after the defaults, so it can replace UserName or ServerHost.
  if (settings) settings(store);
  ClientCoreOptions options;
  options.settings_section = std::string(kSection);
  // Any environment lookup returns the temporary folder, whatever variable is asked for.
  options.env = [folder = app_data.path().toStdString()](const std::string&) {
    return std::optional<std::string>(folder);
  };
  // The clock text is the count of the host's simulated time, so it does not depend on the wall
  // clock.
  options.clock_text = [this] { return std::to_string(host.now().count()); };
  core = std::make_unique<ClientCore>(host, store,
                                      ClientCoreServices{.sounds = sounds,
                                                         .notices = notices,
                                                         .wave = wave.get(),
                                                         .serial = serial.get(),
                                                         .foot_switch = foot_switch.get()},
                                      options);
  views = std::make_unique<RecordingViews>(core->Views().changes);
  features = std::make_unique<PeerFeatures>(*core, [this] { return photo; });
  // The core starts only after the view recorder and peer features are attached.
  core->Start();
}

WorldTest::WorldTest() : server_host_(world_.AddHost("server", kServerAddress)) {
  world_.Network().KeepLog(true);
  // Each datagram takes 20 ms on a default link; tests add this delay when they compute arrival
  // times.
  world_.Network().SetDefaultLink(LinkProfile{.delay = 20ms});
}

WorldTest::~WorldTest() {
  // Clients are released before the server, and both go while world_ and its hosts still exist.
  clients_.clear();
  server_.reset();
}

void WorldTest::StartServer(ServerConfig config) {
  server_ = std::make_unique<RendezvousServer>(server_host_, std::move(config), log_);
  // On failure this ASSERT returns only from StartServer and reports the server's error text.
  ASSERT_TRUE(server_->Start()) << server_->Error();
}

WorldClient& WorldTest::AddClient(std::string name, std::string_view address, SimNat* nat,
                                  std::function<void(MemorySettingsStore&)> settings) {
  return AddClientOn(world_.AddHost(std::move(name), address, nat), std::move(settings));
}

WorldClient& WorldTest::AddClientOn(SimHost& host,
                                    std::function<void(MemorySettingsStore&)> settings) {
  // Each client is kept behind a unique_ptr, so the reference returned here stays valid as the
  // vector grows. with_voice_ is read when the client is created.
  clients_.push_back(std::make_unique<WorldClient>(host, std::move(settings), with_voice_));
  return *clients_.back();
}

std::string WorldTest::LineOf(const WorldClient& client, std::string_view name) {
  for (const std::string& line : client.Members()) {
    if (MemberLineAlias(line) == name) return line;
  }
  return {};
}

std::vector<SimDatagram> WorldTest::Sent(const SimHost& host, std::uint16_t local_port,
                                         TDatagramType type) {
  std::vector<SimDatagram> found;
  for (const SimDatagram& d : world_.Network().Log()) {
    // A local_port of 0 accepts any source port.
    if (d.from_host != host.Name() || (local_port != 0 && d.from.port != local_port)) continue;
    // Only full-size datagrams whose first byte equals the type are kept, which means Control and
    // Peer can view kDatagramSize bytes of anything Sent returns.
    if (d.bytes.size() != kDatagramSize || d.bytes[0] != static_cast<std::uint8_t>(type)) continue;
    found.push_back(d);
  }
  return found;
}

std::vector<SimDatagram> WorldTest::SentTo(const SimHost& host, const Endpoint& to) {
  std::vector<SimDatagram> found;
  for (const SimDatagram& d : world_.Network().Log()) {
    // Unlike Sent, this applies no size or type filter; the destination endpoint must match
    // exactly.
    if (d.from_host == host.Name() && d.to == to) found.push_back(d);
  }
  return found;
}

TControlDatagram WorldTest::Control(const SimDatagram& d) {
  // The datagram must hold at least kDatagramSize bytes, because the span has a fixed extent.
  return DecodeControlDatagram(
      std::span<const std::uint8_t, kDatagramSize>(d.bytes.data(), kDatagramSize));
}

TPeerDatagram WorldTest::Peer(const SimDatagram& d) {
  return DecodePeerDatagram(
      std::span<const std::uint8_t, kDatagramSize>(d.bytes.data(), kDatagramSize));
}

void WorldTest::Act(WorldClient& client, std::function<void(ClientCore&)> action, Millis after) {
  // The client is captured by reference, and the action runs when the host loop reaches it while
  // the world runs.
  client.host.post([&client, action = std::move(action)] { action(*client.core); });
  world_.RunFor(after);
}

}  // namespace corvane
