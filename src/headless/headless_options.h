#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

// The command line of corvane-headless.
struct HeadlessOptions {
  std::optional<std::string> server;    // --server HOST
  std::string bind;                     // --bind ADDRESS
  std::optional<std::string> alias;     // --alias NAME
  int channel = 0;                      // --channel N, 0: stay where start-up lands
  std::optional<std::string> code;      // --code CODE (private channel slot 1)
  std::optional<std::string> phrase;    // --phrase PHRASE (its pass phrase)
  double duration_seconds = 0;          // --duration SECONDS, 0: until a signal
  std::optional<std::string> settings;  // --settings FILE
  std::optional<std::string> play;      // --play FILE.wav: the file is the microphone
  std::optional<std::string> record;    // --record FILE.wav: what it plays, mixed
  bool talk = false;                    // --talk: talk held while the file plays, VOX off
  bool echo = false;                    // --echo: sends back every transmission it hears
  int radio_link_channel = 0;           // --radio-link N, 0: no radio link
  std::optional<std::string> serial;    // --serial DEVICE: the radio's port
  bool low_latency = false;             // --low-latency: turns the LowLatency setting on
  bool jitter = false;                  // --jitter: each talking peer's pre-roll and jitter
  bool paths = false;                   // --paths: each peer's path when it changes
  std::optional<std::string> flag;      // --flag COUNTRY: print its flag, then exit
  std::optional<std::string> say;       // --say TEXT: said once to each peer on the channel
  bool profile = false;                 // --profile: asks each peer on the channel its profile
  std::optional<std::string> photo;     // --photo FILE.jpg: the own profile photo
  bool help = false;

  // The sound card is used only when no file or echo stands in for it.
  bool UsesSoundCard() const { return !play && !record && !echo; }
};

extern const std::string_view kHeadlessUsage;

// The options, or the text of what is wrong with the command line. Takes "--name value"
// and "--name=value".
std::variant<HeadlessOptions, std::string> ParseHeadlessOptions(
    const std::vector<std::string_view>& args);

}  // namespace corvane
