#pragma once

#include <iostream>
#include <string_view>

#include "shell/notices.h"
#include "shell/sound_player.h"

namespace corvane {

// Sounds without a sound card: each clip becomes a printed line, like every other change.
class PrintedSounds : public SoundPlayer {
 public:
  explicit PrintedSounds(std::function<void(std::string_view, std::string_view)> print)
      : print_(std::move(print)) {}
  using SoundPlayer::PlaySound;
  void PlaySound(int index) override {
    static constexpr std::string_view kNames[] = {"Click", "NewClient", "Bye", "Calc"};
    if (index >= 0 && index < 4) print_("Sound", kNames[index]);
  }

 private:
  std::function<void(std::string_view, std::string_view)> print_;
};

// Message boxes become a line on stderr; the session then ends the program with status 1.
class ConsoleNotices : public Notices {
 public:
  void ShowMessage(std::string_view text) override {
    std::cerr << "corvane-headless: " << text << '\n';
  }
  void ShowWrongVersion() override {
    std::cerr << "corvane-headless: the server expects another version of Corvane\n";
  }
  void ShowFirewallWarning() override {
    std::cerr << "corvane-headless: no answer from the server's probe port: a firewall or "
                 "router may block UDP, and other clients cannot reach this one\n";
  }
};

}  // namespace corvane
