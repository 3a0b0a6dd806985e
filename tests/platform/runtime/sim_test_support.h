/*
 * Wraps a UDP socket on a simulated host so a test can bind it in one step and later look at every
 * datagram it was handed, stamped with the host's clock and its sender. The constructor binds the
 * socket and installs the receive handler; At and Send forward to the socket.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/sim_host.h"
#include "platform/runtime/udp_socket.h"

namespace corvane {

// A bound socket on a simulated host that keeps what it receives.
struct SimInbox {
  struct Arrival {
    Millis at;
    std::string text;
    Endpoint from;
  };

  SimInbox(SimHost& host, std::string_view address, std::uint16_t port)
      : host(host), socket(host.CreateUdpSocket()) {
    bound = socket->Bind(address, port);
    // The handler holds this, so the inbox must stay at its address for as long as the socket can
    // deliver.
    socket->SetReceiveHandler([this](std::span<const std::uint8_t> data, const Endpoint& from) {
      arrivals.push_back({this->host.now(), std::string(data.begin(), data.end()), from});
    });
  }

  Endpoint At() const { return Endpoint{host.Address(), socket->LocalPort()}; }
  bool Send(std::string_view text, const Endpoint& to) { return socket->SendTo(Bytes(text), to); }
  bool Send(std::string_view text, std::string_view name, std::uint16_t port) {
    return socket->SendTo(Bytes(text), name, port);
  }
  // The span views the string's own characters without a copy and is valid only while text is.
  static std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }

  SimHost& host;
  std::unique_ptr<UdpSocket> socket;
  // Bind's result is kept rather than checked here, so a test can assert on it.
  bool bound = false;
  std::vector<Arrival> arrivals;
};

}  // namespace corvane
