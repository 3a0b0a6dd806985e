#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/notices.h"
#include "shell/sound_player.h"
#include "shell/view_changes.h"

namespace corvane {

// Keeps the index of every clip played.
class RecordingSounds : public SoundPlayer {
 public:
  using SoundPlayer::PlaySound;
  void PlaySound(int index) override {
    played.push_back(index);
    if (then) then(index);
  }
  std::vector<int> played;
  std::function<void(int)> then;  // runs after each sound, when set
};

// Keeps every message box text and counts the wrong-version notices.
class RecordingNotices : public Notices {
 public:
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  void ShowWrongVersion() override { ++wrong_version; }
  void ShowFirewallWarning() override { ++firewall_warning; }
  std::vector<std::string> messages;
  int wrong_version = 0;
  int firewall_warning = 0;
};

// Keeps every view-state change as "what=value".
struct RecordingViews {
  explicit RecordingViews(ViewChanges& changes) {
    changes.SetListener([this](std::string_view what, std::string_view value) {
      lines.push_back(std::string(what) + "=" + std::string(value));
    });
  }
  std::vector<std::string> lines;
};

}  // namespace corvane
