/*
 * Implements one peer's Qt chat window and the ChatView adapter that binds it to a PeerChatModel.
 * The window sends through its SendLine callback and rebuilds the whole history from the model on
 * Changed. Its show and close events tell the model Show and Hide. ChatWindowView owns the window.
 * Its destructor detaches the window, hides it and schedules its deletion, and the window's
 * methods check model_ for null before each use.
 */
#include "features/text_chat_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include "shell/latin1.h"

namespace corvane {
TF_TextChat::TF_TextChat(PeerChatModel& model, SendLine send, QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(&model),
      send_line_(std::move(send)),
      edit_(new QLineEdit(this)),
      memo_(new QPlainTextEdit(this)),
      send_(new QPushButton(QStringLiteral("SEND"), this)),
      clear_(new QPushButton(QStringLiteral("CLEAR"), this)) {
  setObjectName(QStringLiteral("TextChat"));
  edit_->setObjectName(QStringLiteral("Edit1"));
  // Same limit as TextChat::kMaxLineLength, so what can be typed is what gets sent.
  edit_->setMaxLength(static_cast<int>(TextChat::kMaxLineLength));
  memo_->setObjectName(QStringLiteral("Memo2"));
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  send_->setDefault(true);

  auto* message = new QLabel(QStringLiteral("Message"), this);
  message->setBuddy(edit_);
  auto* typing = new QHBoxLayout;
  typing->addWidget(message);
  typing->addWidget(edit_, 1);
  typing->addWidget(send_);
  typing->addWidget(clear_);

  auto* quick = new QVBoxLayout;
  quick->addWidget(new QLabel(QStringLiteral("QUICK TEXT"), this));
  for (std::size_t i = 0; i < kQuickTexts.size(); ++i) {
    quick_[i] = new QPushButton(QString::fromLatin1(kQuickTexts[i]), this);
    quick->addWidget(quick_[i]);
    // A quick text replaces whatever is typed and is sent at once; if the send fails it stays in
    // the edit.
    connect(quick_[i], &QPushButton::clicked, this, [this, i] {
      edit_->setText(QString::fromLatin1(kQuickTexts[i]));
      SendChatLine();
    });
  }
  quick->addStretch(1);

  auto* layout = new QGridLayout(this);
  layout->addWidget(memo_, 0, 0);
  layout->addLayout(quick, 0, 1);
  layout->addLayout(typing, 1, 0, 1, 2);
  layout->setColumnStretch(0, 1);

  connect(send_, &QPushButton::clicked, this, [this] { SendChatLine(); });
  connect(edit_, &QLineEdit::returnPressed, this, [this] { SendChatLine(); });
  connect(clear_, &QPushButton::clicked, this, [this] { ClearHistory(); });
  // Fills the title and history from the model's state when the window is built.
  Redraw();
  resize(640, 300);
}

void TF_TextChat::ShowChat() {
  if (isVisible()) return;
  show();
  raise();
}

void TF_TextChat::Redraw() {
  if (model_ == nullptr) return;
  setWindowTitle(Latin1(model_->Caption()));
  QString text;
  for (std::size_t i = 0; i < model_->History().size(); ++i) {
    if (i > 0) text += QLatin1Char('\n');
    text += Latin1(model_->History()[i]);
  }
  memo_->setPlainText(text);
  // Scrolls to the bottom so the newest line is visible after each full redraw.
  memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

void TF_TextChat::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, such as restoring a minimized window;
  // only a show by the program counts as hidden to shown.
  if (event->spontaneous()) return;
  // Hidden to shown: a fresh line to type, with the focus.
  if (model_ != nullptr) model_->Show();
  edit_->clear();
  edit_->setFocus();
}

void TF_TextChat::closeEvent(QCloseEvent* event) {
  // The model hears Hide before the base handler hides the window; the widget stays alive and
  // ShowChat opens it again.
  if (model_ != nullptr) model_->Hide();
  QWidget::closeEvent(event);
}

void TF_TextChat::SendChatLine() {
  if (model_ == nullptr) return;
  // On a failed send the edit keeps its text, so the user can try again.
  if (!send_line_(*model_, Latin1(edit_->text()))) return;
  edit_->clear();
  edit_->setFocus();
}

void TF_TextChat::ClearHistory() {
  if (model_ != nullptr) model_->ClearHistory();
  edit_->setFocus();
}

ChatWindowView::ChatWindowView(TF_TextChat* window) : window_(window) {}

ChatWindowView::~ChatWindowView() {
  // QPointer is null when the widget is already gone, and then nothing is left to release.
  if (!window_) return;
  // Detach comes before hide and the deferred delete, which lets the widget outlive this view
  // until the event loop frees it.
  window_->Detach();
  window_->hide();
  window_->deleteLater();
}

void ChatWindowView::Shown() {
  if (window_) window_->ShowChat();
}

void ChatWindowView::Changed() {
  if (window_) window_->Redraw();
}

std::unique_ptr<ChatView> MakeChatWindow(TextChat& chat, PeerChatModel& model) {
  return std::make_unique<ChatWindowView>(
      new TF_TextChat(model, [&chat](PeerChatModel& chat_model, std::string_view text) {
        return chat.SendChatLine(chat_model, text);
      }));
}

}  // namespace corvane
