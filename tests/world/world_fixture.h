#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/client_core.h"
#include "features/peer_features.h"
#include "platform/runtime/sim_world.h"
#include "platform/serial/fake_serial_port.h"
#include "platform/store/memory_settings_store.h"
#include "platform/wave/sim_wave_devices.h"
#include "protocol/control_datagram.h"
#include "protocol/datagram_type.h"
#include "protocol/peer_datagram.h"
#include "server/rendezvous_server.h"
#include "session/fakes.h"

namespace corvane {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;

inline constexpr std::string_view kServerAddress = "198.51.100.10";

class NullLog : public LogSink {
 public:
  void Line(std::string_view) override {}
};

// One client on its own simulated host, with an in-memory settings store and recording
// fakes for sounds, notices and view changes; with `voice`, also simulated wave devices
// (silence at the microphone until a test sets a source), a fake radio port and a fake foot
// switch port.
struct WorldClient {
  WorldClient(SimHost& host, std::function<void(MemorySettingsStore&)> settings,
              bool voice = false);

  SimHost& host;
  // The client's application data folder (its profile photo file), removed at the end.
  QTemporaryDir app_data;
  std::unique_ptr<SimWaveDevices> wave;
  std::unique_ptr<FakeSerialPort> serial;
  std::unique_ptr<FakeSerialPort> foot_switch;
  MemorySettingsStore store;
  RecordingSounds sounds;
  RecordingNotices notices;
  std::unique_ptr<ClientCore> core;
  std::unique_ptr<RecordingViews> views;
  std::vector<std::uint8_t> photo;  // the own profile photo
  // Text chat and profiles; destroyed before the core.
  std::unique_ptr<PeerFeatures> features;

  // The member list lines, top first.
  const std::vector<std::string>& Members() const { return core->Views().members.Lines(); }
};

// A simulated world with the rendezvous server (started on demand) and clients. The
// network keeps a log of every datagram sent.
class WorldTest : public testing::Test {
 protected:
  WorldTest();
  ~WorldTest() override;

  void StartServer(ServerConfig config = {});
  // A client on a new host (behind `nat` when given); its settings store is filled by
  // `settings` before the client starts. The client starts at once.
  WorldClient& AddClient(std::string name, std::string_view address, SimNat* nat = nullptr,
                         std::function<void(MemorySettingsStore&)> settings = {});
  WorldClient& AddClientOn(SimHost& host, std::function<void(MemorySettingsStore&)> settings = {});
  // The member list line of a client whose alias is `name`, as `client` shows it; empty
  // when the client does not list it.
  static std::string LineOf(const WorldClient& client, std::string_view name);
  static std::uint16_t PeerPortOf(WorldClient& client) {
    return client.core->Audio().RTP_AUDIO->LocalPort();
  }

  // Datagrams the host sent: from `local_port` (0: any) with the given type byte (a
  // 208-byte datagram), in order.
  std::vector<SimDatagram> Sent(const SimHost& host, std::uint16_t local_port, TDatagramType type);
  std::vector<SimDatagram> SentTo(const SimHost& host, const Endpoint& to);
  static TControlDatagram Control(const SimDatagram& d);
  static TPeerDatagram Peer(const SimDatagram& d);
  // Runs a UI action on the client's host loop, then lets the world run `after`.
  void Act(WorldClient& client, std::function<void(ClientCore&)> action, Millis after = 0ms);

  // Clients added from now on get wave devices, a radio port and a foot switch port.
  bool with_voice_ = false;
  SimWorld world_{42};
  SimHost& server_host_;
  NullLog log_;
  std::unique_ptr<RendezvousServer> server_;
  std::vector<std::unique_ptr<WorldClient>> clients_;
};

// Settings helpers.
void SetText(MemorySettingsStore& store, std::string_view key, std::string_view text);
void SetFlag(MemorySettingsStore& store, std::string_view key, bool on);

}  // namespace corvane
