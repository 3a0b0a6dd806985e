#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

#include "platform/runtime/runtime.h"
#include "platform/runtime/udp_socket.h"
#include "protocol/control_datagram.h"
#include "protocol/server_endpoint.h"

namespace corvane {

// What the control socket hands on: the server's answers, one operation per type.
class ControlHandler {
 public:
  virtual ~ControlHandler() = default;
  virtual void OnRegisterReply(const TControlDatagram& datagram) = 0;
  virtual void OnAnnounce(const TControlDatagram& datagram) = 0;
  virtual void OnChannelName(const TControlDatagram& datagram) = 0;
  virtual void OnPrivateChannel(const TControlDatagram& datagram) = 0;
  virtual void OnWrongVersion() = 0;
};

// The socket module: the control socket `Control` on local port 1200, which talks only to
// the server's control port, and its receive handler ControlUDPRead.
class TSocket {
 public:
  TSocket(Runtime& runtime, std::recursive_mutex& session_lock, ServerEndpoint& server);
  ~TSocket();
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;

  // Binds the control socket. False when the port cannot be had.
  bool Open(std::string_view address, std::uint16_t port);
  void Close() { Control->Close(); }
  void SetHandler(ControlHandler* handler) { handler_ = handler; }

  // Sends one datagram to the server's control port. False when the server's name does
  // not resolve or the send fails.
  bool SendToServer(std::span<const std::uint8_t> datagram);

  // Under the session lock: acts on a 208-byte datagram of a type the server sends, and
  // only when it comes from the server's control port. Then lets pending events run.
  void ControlUDPRead(std::span<const std::uint8_t> data, const Endpoint& from);

  std::unique_ptr<UdpSocket> Control;

 private:
  void Dispatch(std::span<const std::uint8_t> data, const Endpoint& from);

  Runtime& runtime_;
  std::recursive_mutex& lock_;
  ServerEndpoint& server_;
  ControlHandler* handler_ = nullptr;
};

}  // namespace corvane
