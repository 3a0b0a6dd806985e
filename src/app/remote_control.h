#pragma once

#include <QString>
#include <optional>
#include <ostream>

#include "app/remote_command.h"

namespace corvane {

class ClientCore;
class SingleInstance;

// corvane's start when its command line holds --talk, --vox or --mute: sends the command to
// the running copy (SendRemoteCommand) and gives the program's exit status, 1 with the
// reason on `errors` for a bad command line. Nothing when the command line holds none of
// them: the client starts as usual.
std::optional<int> SendRemoteRequest(int& argc, char** argv, std::ostream& errors);

// The sending side: hands `command` to the copy of the client that runs with
// `settings_file` and returns the program's exit status: 0 once that copy took it, 1 with
// the reason on `errors` when no copy runs or it did not take the command. Never starts a
// client of its own. Needs a QCoreApplication, not a display.
int SendRemoteCommand(const QString& settings_file, RemoteCommand command, std::ostream& errors);

// The running side: every command line `instance` receives is carried out on `core`; other
// lines are refused. Both must outlive the instance's use of the handler.
void ServeRemoteCommands(SingleInstance& instance, ClientCore& core);

}  // namespace corvane
