#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "features/chat_model.h"
#include "features/text_chat.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

// One peer's chat window: the history, the line being typed (75 characters, Enter sends),
// SEND, CLEAR and four quick-text buttons that send their own text. Closing it hides it.
class TF_TextChat : public QWidget {
 public:
  static constexpr std::array<const char*, 4> kQuickTexts = {
      "Can you hear me?", "Do you have a Microphone?", "Where do you live?", "Good Bye!"};

  // Sends a line of the model's chat (TextChat::SendChatLine); false: not sent.
  using SendLine = std::function<bool(PeerChatModel& model, std::string_view text)>;

  TF_TextChat(PeerChatModel& model, SendLine send, QWidget* parent = nullptr);

  // The model's window went from hidden to shown.
  void ShowChat();
  // The history or the caption changed.
  void Redraw();
  // The peer is gone: the window no longer reaches its model.
  void Detach() { model_ = nullptr; }

  QLineEdit* Edit() const { return edit_; }
  QPlainTextEdit* Memo() const { return memo_; }
  QPushButton* SendButton() const { return send_; }
  QPushButton* ClearButton() const { return clear_; }
  QPushButton* QuickButton(std::size_t i) const { return quick_.at(i); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SendChatLine();
  void ClearHistory();

  PeerChatModel* model_;
  SendLine send_line_;
  QLineEdit* edit_;
  QPlainTextEdit* memo_;
  QPushButton* send_;
  QPushButton* clear_;
  std::array<QPushButton*, 4> quick_{};
};

// A model's window; the window is freed after the events it may still be handling.
class ChatWindowView : public ChatView {
 public:
  explicit ChatWindowView(TF_TextChat* window);
  ~ChatWindowView() override;
  void Shown() override;
  void Changed() override;
  TF_TextChat* Window() const { return window_; }

 private:
  QPointer<TF_TextChat> window_;
};

// Makes a peer's chat window for TextChat; the window goes when the model does.
std::unique_ptr<ChatView> MakeChatWindow(TextChat& chat, PeerChatModel& model);

}  // namespace corvane
