// corvane: the Corvane client with windows. The same start-up, loop and shutdown as
// corvane-headless, with the main window, the tray icon, the notices and the sounds.
#include <QApplication>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/client_core.h"
#include "app/remote_control.h"
#include "headless/channel_mover.h"
#include "headless/headless_options.h"
#include "headless/headless_voice.h"
#include "platform/instance/single_instance.h"
#include "platform/runtime/qt_runtime.h"
#include "platform/runtime/stop_signals.h"
#include "platform/runtime/timer.h"
#include "platform/serial/qt_serial_port.h"
#include "platform/sound/clip_player.h"
#include "platform/store/file_settings_store.h"
#include "shell/app_icon.h"
#include "shell/desktop_notices.h"
#include "shell/desktop_shell.h"
#include "shell/main_window.h"
#include "shell/settings_section.h"
#include "shell/theme.h"

namespace {

constexpr std::string_view kUsage =
    "usage: corvane [--server HOST] [--bind ADDRESS] [--alias NAME] [--channel N]\n"
    "               [--code CODE] [--phrase PHRASE] [--duration SECONDS]\n"
    "               [--settings FILE] [--trace]\n"
    "       corvane [--settings FILE] --talk press|release|toggle\n"
    "       corvane [--settings FILE] --vox on|off\n"
    "       corvane [--settings FILE] --mute on|off\n"
    "\n"
    "The Corvane desktop client. Without options it uses the stored settings and the\n"
    "server they name. --server, --bind, --alias and --channel work as in corvane-headless\n"
    "(several copies on one machine: one --bind address and --settings file each);\n"
    "--trace prints every change of what the windows show, as corvane-headless does.\n"
    "--talk, --vox and --mute start no client: they hand the command to the copy that runs\n"
    "with the same settings file (for desktop shortcuts) and end, with status 1 when no\n"
    "copy runs.\n";

// How long a --channel move waits for the server to open a private channel's row.
constexpr corvane::Millis kPrivateChannelPatience{10000};

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane;
  if (const auto status = SendRemoteRequest(argc, argv, std::cerr)) return *status;
  std::vector<std::string_view> args;
  bool trace = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--trace") {
      trace = true;
    } else {
      args.push_back(arg);
    }
  }
  const auto parsed = ParseHeadlessOptions(args);
  const HeadlessOptions* options = std::get_if<HeadlessOptions>(&parsed);
  std::string error = options == nullptr ? std::get<std::string>(parsed) : std::string();
  if (options != nullptr && !options->UsesSoundCard()) error = "the sound card is always used";
  if (options != nullptr && (options->talk || options->radio_link_channel > 0 || options->serial)) {
    error = "--talk, --radio-link and --serial are corvane-headless options";
  }
  if (!error.empty()) {
    std::cerr << "corvane: " << error << "\n" << kUsage;
    return 2;
  }
  if (options->help) {
    std::cout << kUsage;
    return 0;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kProductTitle));
  QApplication::setDesktopFileName(QStringLiteral("corvane"));
  QApplication::setWindowIcon(AppIcon());
  // The program ends through its close handler, not when a window closes.
  QApplication::setQuitOnLastWindowClosed(false);
  ApplyTheme(app);

  const EnvLookup env = ProcessEnvironment();
  const std::string settings_file = options->settings.value_or(FileSettingsStore::DefaultPath(env));
  // One running copy per settings file: a second start brings the first to the front.
  SingleInstance instance(QFileInfo(QString::fromStdString(settings_file)).absoluteFilePath());
  if (instance.RaiseRunningCopy()) return 0;
  instance.Listen();

  QtRuntime runtime;
  FileSettingsStore store(settings_file);
  ClipPlayer sounds;
  DesktopNotices notices;
  std::unique_ptr<HeadlessVoice> voice;
  try {
    voice = std::make_unique<HeadlessVoice>(runtime, *options, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "corvane: " << e.what() << '\n';
    return 2;
  }
  QtSerialPort serial;
  QtSerialPort foot_switch;

  ClientCoreOptions core_options;
  core_options.settings_section = SettingsSection(argv[0]);
  core_options.server_host = options->server;
  core_options.bind_address = options->bind;
  core_options.env = env;
  ClientCoreServices services{sounds, notices};
  services.wave = voice->Devices();
  services.serial = &serial;
  services.foot_switch = &foot_switch;
  auto core = std::make_unique<ClientCore>(runtime, store, services, core_options);
  core->SetTerminateHandler([](int status) { QCoreApplication::exit(status); });
  auto shell =
      std::make_unique<DesktopShell>(*core, notices, QSystemTrayIcon::isSystemTrayAvailable());
  if (trace) {
    // After the windows' own listener, so a shown window has its final layout.
    core->Views().changes.AddListener([&](std::string_view what, std::string_view value) {
      const double now = static_cast<double>(runtime.now().count()) / 1000.0;
      std::printf("%9.3f %.*s %.*s\n", now, static_cast<int>(what.size()), what.data(),
                  static_cast<int>(value.size()), value.data());
      if (what == "MainWindow") {
        // Where the Exit and Config buttons are, for scripts that click them like a user.
        for (const char* name : {"LMDMMButton1", "BtnConfig"}) {
          const QWidget* button = shell->Main().Control(name);
          const QPoint centre = button->mapTo(&shell->Main(), button->rect().center());
          std::printf("%9.3f Geometry %s %d %d\n", now, name, centre.x(), centre.y());
        }
      }
      std::fflush(stdout);
    });
  }
  QObject::connect(&instance, &SingleInstance::raiseRequested, [&shell] { shell->Raise(); });
  ServeRemoteCommands(instance, *core);
  // A session logging out ends the program as Exit does.
  StopSignals stop_signals([&shell](int) { shell->Main().ExitApplication(); });

  core->Start();
  if (core->Started() && !core->Terminated()) {
    if (options->alias) {
      core->Sys().UserName = *options->alias;
      core->Views().user_name = core->Sys().UserName.str();
      core->Views().changes.Report("UserName", core->Views().user_name);
    }
    shell->CoreStarted();
  }
  voice->Attach(*core);

  std::unique_ptr<ChannelMover> mover;
  if (options->channel > 0 || options->code || options->phrase) {
    mover = std::make_unique<ChannelMover>(*core, options->channel, kPrivateChannelPatience,
                                           options->code, options->phrase);
  }
  std::unique_ptr<TTimer> end;
  if (options->duration_seconds > 0) {
    end = std::make_unique<TTimer>(
        runtime, Millis(static_cast<long long>(options->duration_seconds * 1000)), true);
    end->OnTimer = [&shell] { shell->Main().ExitApplication(); };
  }

  int status = QCoreApplication::exec();
  mover.reset();
  end.reset();
  shell.reset();
  // The lines drop even when the loop ended some other way than through the core.
  serial.Close();
  foot_switch.Close();
  // Everything is said and saved. Qt Multimedia's sound server client may abort in its own
  // clean-up at exit, which would turn a good run into a crash: end here instead.
  std::fflush(nullptr);
  std::_Exit(status);
}
