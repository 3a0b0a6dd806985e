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
// product's title as caption, and the wrong-version notice window, which the program hands
// in as a callback (it exists once the windows do).
class DesktopNotices : public Notices {
 public:
  void SetParent(QWidget* parent) { parent_ = parent; }
  void SetWrongVersionHandler(std::function<void()> show) { wrong_version_ = std::move(show); }

  void ShowMessage(std::string_view text) override;
  void ShowWrongVersion() override;

 private:
  QWidget* parent_ = nullptr;
  std::function<void()> wrong_version_;
};

}  // namespace corvane
