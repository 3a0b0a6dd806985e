#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session/peer_services.h"

namespace corvane {

// What a chat window does when its model changes. The window draws the model; it holds no
// state of its own besides the line being typed.
class ChatView {
 public:
  virtual ~ChatView() = default;
  // The window went from hidden to shown: it appears, empties the line being typed and takes
  // the keyboard focus there.
  virtual void Shown() = 0;
  // The history or the caption changed.
  virtual void Changed() = 0;
};

// One peer's text chat: where its lines go, the history, the caption and whether the window
// is shown. Owned by the peer's TClient; its window goes with it.
class PeerChatModel : public PeerChat {
 public:
  static constexpr std::size_t kAddressWidth = 15;

  explicit PeerChatModel(std::string client_id) : client_id_(std::move(client_id)) {}

  const std::string& ClientID() const { return client_id_; }

  // Where this chat sends: the address cut to 15 characters, and the port.
  void SetChatPeer(std::string_view address, std::int32_t port);
  const std::string& ChatAddress() const { return chat_address_; }
  std::int32_t ChatPort() const { return chat_port_; }

  // The history starts with one empty line; every line added goes below it.
  const std::vector<std::string>& History() const { return history_; }
  void AppendLine(std::string line);
  void ClearHistory();

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  bool IsShown() const { return shown_; }
  // Hidden to shown runs the view's showing step; shown again does nothing.
  void Show();
  // The window was closed: hidden, with history and address kept.
  void Hide() { shown_ = false; }

  void SetView(std::unique_ptr<ChatView> view) { view_ = std::move(view); }

 private:
  void Notify();

  std::string client_id_;
  std::string chat_address_;
  std::int32_t chat_port_ = 0;
  std::vector<std::string> history_{std::string()};
  std::string caption_;
  bool shown_ = false;
  std::unique_ptr<ChatView> view_;
};

}  // namespace corvane
