#pragma once

#include <QDialog>
#include <functional>

namespace corvane {

// The notice that this client is too old for the server: a fixed, centred 500 x 277 window on
// a painted background with the update message, a link to the web site and a "Close" button.
// However it is closed, it hides and reports on_closed() (the program ends on it).
class TF_WrongVersion : public QDialog {
 public:
  static constexpr const char* kMessage =
      "YOU NEED TO UPDATE YOUR SOFTWARE\r\n\r\nThere is a new version of this software available "
      "for a free download.";
  static constexpr const char* kSiteAddress = "https://www.corvane.net/";

  TF_WrongVersion(std::function<void()> on_closed, QWidget* parent = nullptr);

  // Shows the notice without blocking; while it is open, another call changes nothing.
  void ShowNotice();

  void done(int result) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> on_closed_;
};

}  // namespace corvane
