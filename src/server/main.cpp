// corvane-server: the rendezvous server on the Qt event loop.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/qt_runtime.h"
#include "platform/runtime/stop_signals.h"
#include "server/config_file.h"
#include "server/flag_service.h"
#include "server/log_sink.h"
#include "server/rendezvous_server.h"
#include "server/shipped_flags.h"

namespace {

// Printed for --help.
constexpr std::string_view kUsage =
    "Usage: corvane-server [--config FILE] [--bind ADDRESS]\n"
    "\n"
    "The rendezvous server of Corvane clients: registration, announcements, channel names,\n"
    "private channel codes (UDP control port 7733) and the address probe (UDP port 7732).\n"
    "With an [http] port in the configuration it also serves the clients' flag pictures.\n"
    "\n"
    "  --config FILE     read settings from FILE (INI style, see the README)\n"
    "  --bind ADDRESS    listen on this IPv4 address only (default 0.0.0.0, every address);\n"
    "                    overrides the bind key of the configuration file\n"
    "  --help            show this text\n"
    "\n"
    "Stops on SIGTERM or SIGINT with exit status 0.\n";

// A value left empty means the option was not given.
struct Options {
  std::optional<std::string> config_file;
  std::optional<std::string> bind;
  bool help = false;
};

// Takes "--name value" and "--name=value". nullopt (after a message) on a bad command line.
std::optional<Options> ParseCommandLine(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Sets help but keeps parsing, so an unknown option later on still fails with status 2.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    std::optional<std::string>* target = nullptr;
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    // Splits at the first '='; "--config=" gives an empty file name, which only fails later, when
    // it cannot be read.
    if (const auto equals = arg.find('='); equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      inline_value = arg.substr(equals + 1);
    }
    if (name == "--config") {
      target = &options.config_file;
    } else if (name == "--bind") {
      target = &options.bind;
    } else {
      std::cerr << "corvane-server: unknown option " << arg << " (try --help)\n";
      return std::nullopt;
    }
    if (inline_value) {
      *target = std::string(*inline_value);
    } else if (i + 1 < argc) {
      *target = argv[++i];
    } else {
      std::cerr << "corvane-server: " << name << " needs a value (try --help)\n";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseCommandLine(argc, argv);
  // Status 2 is for a bad command line or configuration, 1 for a failure to start.
  if (!options) return 2;
  if (options->help) {
    std::cout << kUsage;
    return 0;
  }

  corvane::ServerConfig config;
  if (options->config_file) {
    corvane::ConfigResult loaded = corvane::LoadServerConfig(*options->config_file);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
      std::cerr << "corvane-server: " << *options->config_file << ": " << *error << "\n";
      return 2;
    }
    config = std::get<corvane::ServerConfig>(std::move(loaded));
  }
  // Applied after the file, so --bind wins over the file's bind key.
  if (options->bind) {
    if (!corvane::ParseIpv4(*options->bind)) {
      std::cerr << "corvane-server: --bind takes a dotted IPv4 address, not " << *options->bind
                << "\n";
      return 2;
    }
    config.bind_address = *options->bind;
  }

  // Created before the Qt objects below, which run on its event loop.
  QCoreApplication app(argc, argv);
  corvane::QtRuntime runtime;
  corvane::StreamLogSink log(std::cout);

  // The flag service shares the event loop and nothing else with the rendezvous core.
  std::unique_ptr<corvane::FlagService> flags;
  // Without an [http] port no flag service is made.
  if (config.http_port) {
    // An empty flags key falls back to the shipped folder, which may itself be empty, and that is
    // refused below.
    const QString folder = config.flags_folder.empty()
                               ? corvane::ShippedFlagsFolder()
                               : QString::fromStdString(config.flags_folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
      std::cerr << "corvane-server: no flags folder "
                << (config.flags_folder.empty() ? std::string("shipped with the program")
                                                : config.flags_folder)
                << "\n";
      return 2;
    }
    corvane::CappedTcpServer::Caps caps;
    caps.max_connections = config.http_connections;
    // The folder is made absolute, so the path logged when serving starts is complete.
    flags = std::make_unique<corvane::FlagService>(QDir(folder).absolutePath(), caps);
    if (!flags->Start(config.bind_address, *config.http_port)) {
      std::cerr << "corvane-server: " << flags->Error() << "\n";
      return 1;
    }
  }
  // Copied before config is moved into the server, because the log line below still needs it.
  const std::string bind_address = config.bind_address;
  corvane::RendezvousServer server(runtime, std::move(config), log);

  // Captures log and server by reference; both live until main returns. The server is stopped
  // before the event loop is told to quit.
  corvane::StopSignals stop_signals([&](int signal) {
    log.Line(std::string("stopping on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT"));
    server.Stop();
    QCoreApplication::quit();
  });
  if (!stop_signals.Installed()) {
    std::cerr << "corvane-server: cannot install the signal handlers: " << std::strerror(errno)
              << "\n";
    return 1;
  }
  if (!server.Start()) {
    std::cerr << "corvane-server: " << server.Error() << "\n";
    return 1;
  }
  if (flags) {
    // Port() gives the port actually bound, even when the configuration asked for 0.
    log.Line("flags: http://" + bind_address + ":" + std::to_string(flags->Port()) +
             "/images/flags/ from " + flags->folder().toStdString());
  }
  // Returns 0 when the stop handler quits the loop.
  return QCoreApplication::exec();
}
