/*
 * Connects the command line to the single-instance socket. The starting process parses argv, finds
 * the settings file that names the running copy, and sends one line. The running copy installs a
 * handler that parses and applies each line it receives.
 */
#include "app/remote_control.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <string>
#include <variant>
#include <vector>

#include "platform/instance/single_instance.h"
#include "platform/store/environment.h"
#include "platform/store/file_settings_store.h"

namespace corvane {

std::optional<int> SendRemoteRequest(int& argc, char** argv, std::ostream& errors) {
  const auto parsed = ParseRemoteRequest(std::vector<std::string_view>(argv + 1, argv + argc));
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    errors << "corvane: " << *error << '\n';
    return 1;
  }
  const auto* request = std::get_if<RemoteRequest>(&parsed);
  // With no command on the command line, the caller goes on to start the client.
  if (request == nullptr) return std::nullopt;
  // The core application is built only once a command is found.
  const QCoreApplication app(argc, argv);  // for the local socket; no display is needed
  const std::string settings =
      request->settings.value_or(FileSettingsStore::DefaultPath(ProcessEnvironment()));
  return SendRemoteCommand(QString::fromStdString(settings), request->command, errors);
}

int SendRemoteCommand(const QString& settings_file, RemoteCommand command, std::ostream& errors) {
  // The absolute path names the copy, so a relative --settings resolves against the current
  // directory.
  const QString absolute = QFileInfo(settings_file).absoluteFilePath();
  SingleInstance instance(absolute);
  const std::string_view line = CommandLine(command);
  switch (instance.SendCommand(QByteArray(line.data(), static_cast<qsizetype>(line.size())))) {
    case SingleInstance::SendResult::kTaken:
      return 0;
    case SingleInstance::SendResult::kNoCopy:
      errors << "corvane: no running copy of Corvane uses " << absolute.toStdString()
             << "; start it first\n";
      return 1;
    case SingleInstance::SendResult::kRefused:
      break;
  }
  errors << "corvane: the running copy of Corvane did not take '" << line << "'\n";
  return 1;
}

void ServeRemoteCommands(SingleInstance& instance, ClientCore& core) {
  instance.SetCommandHandler([&core](const QByteArray& line) {
    const auto command = ParseCommandLine(std::string_view(line.constData(), line.size()));
    // The handler answers false for an unknown line or for a core whose voice buttons are not
    // ready, and both cases are reported to the sender as refused.
    return command && ApplyRemoteCommand(core, *command);
  });
}

}  // namespace corvane
