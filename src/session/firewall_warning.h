#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;

namespace corvane {

// The firewall warning: the client's port probe gets no answer, so something between it and
// the server drops UDP. A fixed, centred dialog without title bar buttons, with a help link,
// the check box "Don't show this message again." and a close button. However it is closed,
// it hides and reports once whether the box was ticked.
class TF_Symmetric : public QDialog {
 public:
  static constexpr const char* kHelpAddress = "https://www.corvane.net/help/firewall";

  TF_Symmetric(std::function<void(bool dont_show_again)> on_close, QWidget* parent = nullptr);

  QCheckBox* CheckBox1() const { return check_box_; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::function<void(bool)> on_close_;
  QCheckBox* check_box_;
};

}  // namespace corvane
