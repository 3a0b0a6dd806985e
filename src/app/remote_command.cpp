/*
 * Turns the command line into a remote request, maps each command to and from its socket line, and
 * carries received commands out on the client core. ParseRemoteRequest scans the arguments once
 * against kOptions. The sender writes a line with CommandLine, and the running copy reads it back
 * with ParseCommandLine before ApplyRemoteCommand acts. Both directions read the one table kLines.
 */
#include "app/remote_command.h"

#include <array>
#include <utility>

#include "app/client_core.h"

namespace corvane {
namespace {

struct Option {
  std::string_view name;
  std::string_view values;  // for the message on a bad value
  std::array<std::pair<std::string_view, RemoteCommand>, 3> commands;
};

// Each option's words; an empty word ends a shorter list.
constexpr std::array<Option, 3> kOptions{{
    {"--talk",
     "press, release or toggle",
     {{{"press", RemoteCommand::kTalkPress},
       {"release", RemoteCommand::kTalkRelease},
       {"toggle", RemoteCommand::kTalkToggle}}}},
    {"--vox", "on or off", {{{"on", RemoteCommand::kVoxOn}, {"off", RemoteCommand::kVoxOff}, {}}}},
    {"--mute",
     "on or off",
     {{{"on", RemoteCommand::kMuteOn}, {"off", RemoteCommand::kMuteOff}, {}}}},
}};

constexpr std::array<std::pair<RemoteCommand, std::string_view>, 7> kLines{{
    {RemoteCommand::kTalkPress, "talk press"},
    {RemoteCommand::kTalkRelease, "talk release"},
    {RemoteCommand::kTalkToggle, "talk toggle"},
    {RemoteCommand::kVoxOn, "vox on"},
    {RemoteCommand::kVoxOff, "vox off"},
    {RemoteCommand::kMuteOn, "mute on"},
    {RemoteCommand::kMuteOff, "mute off"},
}};

// Splits "--name=value" into its name and value; "--name" alone has no value.
std::pair<std::string_view, std::optional<std::string_view>> Split(std::string_view arg) {
  // Splits at the first '=', so "--settings=a=b" gives the value "a=b", and "--talk=" gives an
  // empty value rather than none.
  const auto equals = arg.find('=');
  if (equals == std::string_view::npos) return {arg, std::nullopt};
  return {arg.substr(0, equals), arg.substr(equals + 1)};
}

}  // namespace

std::variant<std::monostate, RemoteRequest, std::string> ParseRemoteRequest(
    const std::vector<std::string_view>& args) {
  std::optional<RemoteCommand> command;
  std::optional<std::string> settings;
  std::optional<std::string_view> other;  // the first option that is neither
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto [name, value] = Split(args[i]);
    const Option* option = nullptr;
    for (const Option& candidate : kOptions) {
      if (candidate.name == name) option = &candidate;
    }
    // Unknown arguments are only remembered, and they become an error only if a command is also
    // found, so "--foo" alone still starts the client.
    if (option == nullptr && name != "--settings") {
      if (!other) other = args[i];
      continue;
    }
    // Without '=', the next argument is the value whatever it looks like: "--talk --vox on" takes
    // "--vox" as the word and fails with "--talk takes press, release or toggle, not '--vox'".
    if (!value && i + 1 < args.size()) value = args[++i];
    if (option == nullptr) {
      // This is the case of --settings as the last argument, with nothing left to take.
      if (!value) return std::string("--settings needs a file");
      settings = std::string(*value);
      continue;
    }
    std::optional<RemoteCommand> found;
    for (const auto& [word, candidate] : option->commands) {
      // The empty-word check keeps "--vox=" from matching a filler entry, whose command is the
      // enum's first value, kTalkPress.
      if (!word.empty() && value && *value == word) found = candidate;
    }
    if (!found) {
      return std::string(option->name) + " takes " + std::string(option->values) +
             (value ? ", not '" + std::string(*value) + "'" : std::string());
    }
    // This is checked after the word matches, so a repeat such as "--mute on --mute on" is refused
    // too.
    if (command) return std::string("one of --talk, --vox and --mute at a time");
    command = found;
  }
  // With no command, the arguments belong to a normal start, whatever else they hold.
  if (!command) return std::monostate{};
  if (other) {
    return "--talk, --vox and --mute take no other option than --settings, not " +
           std::string(*other);
  }
  return RemoteRequest{*command, std::move(settings)};
}

std::string_view CommandLine(RemoteCommand command) {
  for (const auto& [candidate, line] : kLines) {
    if (candidate == command) return line;
  }
  return {};
}

std::optional<RemoteCommand> ParseCommandLine(std::string_view line) {
  for (const auto& [command, candidate] : kLines) {
    if (candidate == line) return command;
  }
  return std::nullopt;
}

bool ApplyRemoteCommand(ClientCore& core, RemoteCommand command) {
  // A command can come while the start still runs (a fatal message's loop) or the client
  // is closing: it is refused, not taken and lost.
  if (!core.VoiceButtonsReady()) return false;
  // The states are read once, before any action, so each case compares against the state as it was
  // when the command came.
  const bool held = core.Transmitter().TalkHeld();
  const bool vox = core.Sys().VoxMode == 1;
  const bool muted = core.Views().leds.Lit("MuteLED");
  switch (command) {
    case RemoteCommand::kTalkPress:
      if (!held) core.PressTalk();
      break;
    case RemoteCommand::kTalkRelease:
      if (held) core.ReleaseTalk();
      break;
    case RemoteCommand::kTalkToggle:
      held ? core.ReleaseTalk() : core.PressTalk();
      break;
    case RemoteCommand::kVoxOn:
    case RemoteCommand::kVoxOff:
      // The button is clicked only on a mismatch: "vox on" with VoxMode 0 compares false with true
      // and toggles, while VoxMode 1 leaves it alone. Any VoxMode but 1 counts as off.
      if (vox != (command == RemoteCommand::kVoxOn)) core.ToggleVox();
      break;
    case RemoteCommand::kMuteOn:
    case RemoteCommand::kMuteOff:
      if (muted != (command == RemoteCommand::kMuteOn)) core.ToggleMute();
      break;
  }
  return true;
}

}  // namespace corvane
