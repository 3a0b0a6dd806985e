/*
 * Qt tests of the text chat window, driven through its model. init builds a PeerChatModel and
 * gives it a ChatWindowView whose send callback records each line in sent_ and echoes it to the
 * history as "me: " text, then shows the window. send_works_ lets a test make sending fail.
 * cleanup destroys the model and the view it owns, so every test starts fresh.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "features/chat_model.h"
#include "features/text_chat_window.h"

namespace corvane {

class ChatWindowTest : public QObject {
  Q_OBJECT

 private:
  TF_TextChat& Window() { return *view_->Window(); }
  QString Memo() { return Window().Memo()->toPlainText(); }

 private slots:
  void init() {
    sent_.clear();
    send_works_ = true;
    model_ = std::make_unique<PeerChatModel>("123456789012");
    auto view = std::make_unique<ChatWindowView>(
        new TF_TextChat(*model_, [this](PeerChatModel& model, std::string_view text) {
          // Returning false reports a failed send.
          if (!send_works_) return false;
          sent_.emplace_back(text);
          model.AppendLine("me: " + std::string(text));
          return true;
        }));
    // The raw pointer is taken before the view moves into the model, which owns it from then on.
    view_ = view.get();
    model_->SetView(std::move(view));
    model_->SetCaption("bob");
    model_->Show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window()));
  }
  void cleanup() { model_.reset(); }

  void showingEmptiesTheLineAndFocusesIt() {
    QCOMPARE(Window().windowTitle(), QStringLiteral("bob"));
    QCOMPARE(Window().focusWidget(), Window().Edit());
    Window().Edit()->setText(QStringLiteral("half typed"));
    Window().close();
    QVERIFY(!model_->IsShown());
    // Showing the window again after a close empties the half-typed line.
    model_->Show();
    QVERIFY(Window().isVisible());
    QVERIFY(Window().Edit()->text().isEmpty());
  }

  void enterAndTheButtonsSendAndTheHistoryShowsIt() {
    Window().Edit()->setText(QStringLiteral("caf\u00e9"));
    QTest::keyClick(Window().Edit(), Qt::Key_Return);
    QTest::mouseClick(Window().QuickButton(3), Qt::LeftButton);
    QTest::mouseClick(Window().SendButton(), Qt::LeftButton);  // an empty line goes too
    // The é reaches the callback as the single byte 0xE9, not as UTF-8. Quick button 3 sends "Good
    // Bye!".
    QCOMPARE(sent_, (std::vector<std::string>{"caf\xE9", "Good Bye!", ""}));
    // Each appended line starts on a new line, so the history opens with a newline.
    QCOMPARE(Memo(), QStringLiteral("\nme: caf\u00e9\nme: Good Bye!\nme: "));
    QVERIFY(Window().Edit()->text().isEmpty());
    QCOMPARE(Window().focusWidget(), Window().Edit());

    QTest::mouseClick(Window().ClearButton(), Qt::LeftButton);
    QVERIFY(Memo().isEmpty());
    QCOMPARE(Window().focusWidget(), Window().Edit());
  }

  void aLineThatIsNotSentStaysInTheEdit() {
    send_works_ = false;
    QTest::keyClicks(Window().Edit(), QStringLiteral("kept"));
    // Keypad Enter sends too. The failed send leaves both the edit and the history unchanged.
    QTest::keyClick(Window().Edit(), Qt::Key_Enter);
    QCOMPARE(Window().Edit()->text(), QStringLiteral("kept"));
    QCOMPARE(Memo(), QString());
  }

  void theLineHoldsAtMost75Characters() {
    QTest::keyClicks(Window().Edit(), QString(80, QLatin1Char('y')));
    // Five of the 80 typed characters are dropped.
    QCOMPARE(Window().Edit()->text().size(), 75);
  }

 private:
  std::unique_ptr<PeerChatModel> model_;
  ChatWindowView* view_ = nullptr;
  std::vector<std::string> sent_;
  bool send_works_ = true;
};

}  // namespace corvane

QTEST_MAIN(corvane::ChatWindowTest)
#include "chat_window_test.moc"
