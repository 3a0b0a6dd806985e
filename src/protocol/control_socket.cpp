/*
 * Owns the client's control socket: binds it, sends datagrams to the server's control endpoint,
 * and routes each datagram from that endpoint to a ControlHandler by type. Receipt decodes and
 * dispatches under the shared session lock, then lets the runtime's pending events run after the
 * lock scope ends. Until SetHandler is given a handler, every received datagram is dropped.
 */
#include "protocol/control_socket.h"

#include "protocol/receive.h"

namespace corvane {

TSocket::TSocket(Runtime& runtime, std::recursive_mutex& session_lock, ServerEndpoint& server)
    : Control(runtime.CreateUdpSocket()), runtime_(runtime), lock_(session_lock), server_(server) {
  Control->SetReceiveHandler([this](std::span<const std::uint8_t> data, const Endpoint& from) {
    ControlUDPRead(data, from);
  });
}

TSocket::~TSocket() {
  // The receive handler captures this, so it is replaced with nullptr before the socket is closed.
  Control->SetReceiveHandler(nullptr);
  Control->Close();
}

bool TSocket::Open(std::string_view address, std::uint16_t port) {
  return Control->Bind(address, port);
}

bool TSocket::SendToServer(std::span<const std::uint8_t> datagram) {
  // The endpoint is looked up on each send; an empty result returns false without calling SendTo.
  const auto to = server_.Control();
  return to && Control->SendTo(datagram, *to);
}

void TSocket::ControlUDPRead(std::span<const std::uint8_t> data, const Endpoint& from) {
  {
    // A recursive mutex, so session code this thread already holds the lock in does not deadlock.
    std::lock_guard guard(lock_);
    Dispatch(data, from);
  }
  // Outside the guard's scope, so events run here are not inside this dispatch's lock.
  runtime_.processEvents();
}

void TSocket::Dispatch(std::span<const std::uint8_t> data, const Endpoint& from) {
  // Datagrams from any other endpoint, and all datagrams while no handler is set, are dropped
  // silently.
  if (handler_ == nullptr || !server_.IsControlSource(from)) return;
  // An empty result means the data was not accepted as a control datagram; it is dropped too.
  const auto datagram = ReadControlSocket(data);
  if (!datagram) return;
  switch (datagram->Type) {
    case TDatagramType::dgRegister:
      handler_->OnRegisterReply(*datagram);
      break;
    case TDatagramType::dgAnnounce:
      handler_->OnAnnounce(*datagram);
      break;
    case TDatagramType::dgChannelName:
      handler_->OnChannelName(*datagram);
      break;
    case TDatagramType::dgPrivateChannel:
      handler_->OnPrivateChannel(*datagram);
      break;
    case TDatagramType::dgWrongVersion:
      handler_->OnWrongVersion();
      break;
    // Types with no control-socket action, such as dgLeave or dgVoice, are ignored.
    default:
      break;
  }
}

}  // namespace corvane
