/*
 * Connects each peer's chat model to the session. MakeChat builds the model and its optional
 * window when a peer appears. SendChatLine enciphers a typed line, sends it and then records it.
 * ShowChatLine deciphers a received dgText into the sender's model. The models live in each peer's
 * ChatWindow slot, reached through ChatOf.
 */
#include "features/text_chat.h"

#include <exception>

#include "protocol/client_datagrams.h"
#include "session/peer.h"

namespace corvane {

std::unique_ptr<PeerChat> TextChat::MakeChat(const TClient& peer) {
  auto chat = std::make_unique<PeerChatModel>(peer.ClientID.str());
  if (view_factory_) chat->SetView(view_factory_(*chat));
  return chat;
}

PeerChatModel* TextChat::ChatOf(TClient& peer) {
  // dynamic_cast yields null when the slot is empty or holds a chat that is not a PeerChatModel.
  return dynamic_cast<PeerChatModel*>(peer.ChatWindow.get());
}

bool TextChat::SendChatLine(PeerChatModel& chat, std::string_view text) {
  if (!core_.Started() || core_.Terminated()) return false;
  std::lock_guard guard(core_.SessionLock());
  // Only the first 75 characters are enciphered and sent, while the history below gets the full
  // text.
  const std::string cipher = core_.Audio().LbDES.EncipherText(text.substr(0, kMaxLineLength));
  const auto datagram = MakeText(core_.Sys().ClientID.view(), cipher);
  if (!datagram) return false;

  // The chat's address is the peer's public one; a peer behind this client's own public
  // address is reached at its LAN address instead, as voice reaches it.
  std::optional<Ipv4> destination = ParseIpv4(chat.ChatAddress());
  const int index = core_.Peers().FindPeer(chat.ClientID());
  // The peer table is consulted only when the chat's address equals this client's own public
  // address; otherwise the parsed chat address stands.
  if (index >= 0 && chat.ChatAddress() == core_.Sys().PublicAddress.view()) {
    destination = PeerDestination(core_.Peers().At(static_cast<std::size_t>(index)),
                                  core_.Sys().PublicAddress.view());
  }
  // The history gets the line only after a successful send.
  if (!core_.Context().SendToPeer(*datagram, destination, chat.ChatPort())) return false;

  chat.AppendLine(core_.Sys().UserName.str() + ": " + std::string(text));
  return true;
}

void TextChat::ShowChatLine(const TPeerDatagram& datagram) {
  const int index = core_.Peers().FindPeer(datagram.ClientID.view());
  if (index < 0) return;
  TClient& peer = core_.Peers().At(static_cast<std::size_t>(index));
  PeerChatModel* chat = ChatOf(peer);
  if (chat == nullptr) return;
  const auto payload = datagram.PayloadBytes();
  const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());

  // The address and caption are refreshed from the peer table on each received line, so replies go
  // where the peer is now known to be.
  chat->SetChatPeer(peer.PublicAddress.view(), peer.Port);
  chat->SetCaption(peer.UserName.str());
  // The sound plays only when the window goes from hidden to shown, not for every line.
  if (!chat->IsShown()) {
    chat->Show();
    core_.Context().services.sounds.PlaySound(TSound::Calc);
  }
  std::string plain;
  try {
    plain = core_.Audio().LbDES.DecipherText(text);
  } catch (const std::exception&) {
    return;  // not a cipher text: the window shows, without a line
  }
  chat->AppendLine(peer.UserName.str() + ": " + plain);
  if (line_listener_) line_listener_(peer, plain);
}

}  // namespace corvane
