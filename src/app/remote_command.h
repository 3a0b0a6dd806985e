#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

class ClientCore;

// What a desktop shortcut or a foot switch asks the running copy of the client to do:
// the talk button pressed, released or flipped, and voice activation or mute set to a state.
enum class RemoteCommand {
  kTalkPress,
  kTalkRelease,
  kTalkToggle,
  kVoxOn,
  kVoxOff,
  kMuteOn,
  kMuteOff
};

// A command for the running copy, and the settings file that names that copy.
struct RemoteRequest {
  RemoteCommand command;
  std::optional<std::string> settings;  // --settings FILE; none: the per-user settings file
};

// The command line of corvane when it holds --talk press|release|toggle, --vox on|off or
// --mute on|off ("--name value" or "--name=value"): the request; nothing when it holds none
// of them (the client starts as usual); the text of what is wrong when a value is bad, two
// commands are given, or any option but --settings comes with the command.
std::variant<std::monostate, RemoteRequest, std::string> ParseRemoteRequest(
    const std::vector<std::string_view>& args);

// The command as one line of the single-instance socket ("talk press"), without the newline.
std::string_view CommandLine(RemoteCommand command);
// The command a line names; nothing for any other line.
std::optional<RemoteCommand> ParseCommandLine(std::string_view line);

// Carries the command out as the main window's controls would: press and release hold and
// let go of the talk button (a press while it is held, or a release while it is not, does
// nothing), toggle does whichever of the two fits, and VOX and mute are clicked only when
// they are not yet in the asked state. False, with nothing done, when the voice buttons do
// nothing yet or any more (ClientCore::VoiceButtonsReady).
bool ApplyRemoteCommand(ClientCore& core, RemoteCommand command);

}  // namespace corvane
