#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/client_core.h"
#include "features/chat_model.h"
#include "session/peer.h"

namespace corvane {

// Typed lines between two clients: each peer gets a PeerChatModel when it enters the peer
// table; a line is enciphered with the channel cipher whatever the channel and goes as one
// dgText from the peer socket; a received line opens the sender's window.
class TextChat : public PeerChatFactory {
 public:
  static constexpr std::size_t kMaxLineLength = 75;

  // Makes the window of a new peer's chat; empty: no windows (the model alone).
  using ViewFactory = std::function<std::unique_ptr<ChatView>(PeerChatModel&)>;
  // Every line received and deciphered, with the sender.
  using LineListener = std::function<void(const TClient& peer, std::string_view text)>;

  // `core` must outlive the chat.
  explicit TextChat(ClientCore& core) : core_(core) {}

  void SetViewFactory(ViewFactory factory) { view_factory_ = std::move(factory); }
  void SetLineListener(LineListener listener) { line_listener_ = std::move(listener); }

  std::unique_ptr<PeerChat> MakeChat(const TClient& peer) override;

  // The model of a peer's chat; null when the peer has none.
  static PeerChatModel* ChatOf(TClient& peer);

  // Sends the line (its first 75 characters) to the chat's peer and adds the whole text to
  // the history under the own alias. False when it could not be sent: nothing is added.
  bool SendChatLine(PeerChatModel& chat, std::string_view text);

  // A dgText from a known peer (the source is already checked).
  void ShowChatLine(const TPeerDatagram& datagram);

 private:
  ClientCore& core_;
  ViewFactory view_factory_;
  LineListener line_listener_;
};

}  // namespace corvane
