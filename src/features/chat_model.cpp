/*
 * Keeps one peer's chat state and tells the attached view after each history or caption change
 * through Notify, which does nothing while no view is set.
 */
#include "features/chat_model.h"

namespace corvane {

void PeerChatModel::SetChatPeer(std::string_view address, std::int32_t port) {
  chat_address_ = std::string(address.substr(0, kAddressWidth));
  chat_port_ = port;
}

void PeerChatModel::AppendLine(std::string line) {
  history_.push_back(std::move(line));
  Notify();
}

void PeerChatModel::ClearHistory() {
  history_.clear();
  Notify();
}

void PeerChatModel::SetCaption(std::string caption) {
  // Setting the same caption again causes no redraw.
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Notify();
}

void PeerChatModel::Show() {
  // The view is told only on the hidden-to-shown step.
  if (shown_) return;
  shown_ = true;
  if (view_) view_->Shown();
}

void PeerChatModel::Notify() {
  if (view_) view_->Changed();
}

}  // namespace corvane
