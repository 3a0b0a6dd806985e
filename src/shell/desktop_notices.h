#pragma once

#include <QString>
#include <functional>
#include <string_view>

#include "shell/notices.h"

class QWidget;

namespace corvane {

// The product's name: the caption of every message box and the About box's title.
inline constexpr const char* kProductTitle = "Corvane";

// Notices as the desktop shows them: real modal message boxes with an OK button and the
// product's title as caption, and the wrong-version notice and firewall warning windows,
// which the windows hand in as callbacks once they exist.
class DesktopNotices : public Notices {
 public:
  void SetParent(QWidget* parent) { parent_ = parent; }
  void SetWrongVersionHandler(std::function<void()> show) { wrong_version_ = std::move(show); }
  void SetFirewallWarningHandler(std::function<void()> show) { firewall_ = std::move(show); }

  void ShowMessage(std::string_view text) override;
  void ShowWrongVersion() override;
  void ShowFirewallWarning() override;

 private:
  QWidget* parent_ = nullptr;
  std::function<void()> wrong_version_;
  std::function<void()> firewall_;
};

}  // namespace corvane
