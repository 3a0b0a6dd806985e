#pragma once

#include <string_view>

namespace corvane {

// The message boxes and notice windows the session raises. Implemented by the windows,
// by corvane-headless (printing) and by recording fakes in tests.
class Notices {
 public:
  virtual ~Notices() = default;
  // A modal message box with an OK button; returns when it has been dismissed.
  virtual void ShowMessage(std::string_view text) = 0;
  // Shows the wrong-version notice, not modally; a second call while it is open changes
  // nothing. Closing it ends the program (ClientCore::Terminate).
  virtual void ShowWrongVersion() = 0;
  // Shows the firewall warning, not modally: the server's probe port has not answered.
  // Its close button reports to ClientCore::CloseFirewallMessage.
  virtual void ShowFirewallWarning() {}
};

}  // namespace corvane
