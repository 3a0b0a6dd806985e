// corvane-headless: the Corvane client without windows, on the Qt event loop. Prints one
// line per change of what a window would show: seconds since start, what, value.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/client_core.h"
#include "features/peer_features.h"
#include "features/profile_photo.h"
#include "headless/channel_mover.h"
#include "headless/console_services.h"
#include "headless/headless_options.h"
#include "headless/headless_voice.h"
#include "headless/path_report.h"
#include "headless/peer_actions.h"
#include "headless/receive_timing_report.h"
#include "platform/runtime/qt_runtime.h"
#include "platform/runtime/stop_signals.h"
#include "platform/runtime/timer.h"
#include "platform/serial/qt_serial_port.h"
#include "platform/store/file_settings_store.h"
#include "shell/country_table.h"
#include "shell/settings_section.h"

namespace {

// How long a --channel move waits for the server to open a private channel's row.
constexpr corvane::Millis kPrivateChannelPatience{10000};

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto parsed = ParseHeadlessOptions(args);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "corvane-headless: " << *error << " (try --help)\n";
    return 2;
  }
  const HeadlessOptions& options = std::get<HeadlessOptions>(parsed);
  if (options.help) {
    std::cout << kHeadlessUsage;
    return 0;
  }
  if (options.flag) {
    // The settings hold the country as 8-bit text; the command line gives UTF-8.
    const std::string country = QString::fromUtf8(*options.flag).toLatin1().toStdString();
    std::cout << Latin1ToUtf8(CountryToFlagName(country)) << '\n'
              << FlagRequestPath(country) << '\n';
    return 0;
  }

  QCoreApplication app(argc, argv);
  QtRuntime runtime;
  const EnvLookup env = ProcessEnvironment();
  FileSettingsStore store(options.settings.value_or(FileSettingsStore::DefaultPath(env)));

  auto print = [&runtime](std::string_view what, std::string_view value) {
    std::printf("%9.3f %.*s %.*s\n", static_cast<double>(runtime.now().count()) / 1000.0,
                static_cast<int>(what.size()), what.data(), static_cast<int>(value.size()),
                value.data());
    std::fflush(stdout);
  };
  PrintedSounds sounds(print);
  ConsoleNotices notices;

  std::unique_ptr<HeadlessVoice> voice;
  try {
    voice = std::make_unique<HeadlessVoice>(runtime, options, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "corvane-headless: " << e.what() << '\n';
    return 2;
  }

  ClientCoreOptions core_options;
  core_options.settings_section = SettingsSection(argv[0]);
  core_options.server_host = options.server;
  core_options.bind_address = options.bind;
  core_options.env = env;
  ClientCoreServices services{sounds, notices};
  services.wave = voice->Devices();
  services.serial = voice->Serial();
  QtSerialPort foot_switch;
  services.foot_switch = &foot_switch;
  ClientCore core(runtime, store, services, core_options);
  // Path changes print only with --paths, in lines of their own.
  core.Views().changes.SetListener([&print](std::string_view what, std::string_view value) {
    if (what != "MemberPath") print(what, value);
  });
  PathReport paths(core.Views().members, print);
  if (options.paths) {
    core.Views().changes.AddListener([&paths](std::string_view what, std::string_view value) {
      paths.OnViewChange(what, value);
    });
  }
  core.SetTerminateHandler([](int status) { QCoreApplication::exit(status); });

  ProfileExchange::PhotoSource own_photo;
  if (options.photo) own_photo = [path = *options.photo] { return ProfilePhotoForAnswer(path); };
  PeerFeatures features(core, own_photo);
  // The command line gives UTF-8; lines travel as 8-bit text.
  std::optional<std::string> say;
  if (options.say) say = QString::fromUtf8(*options.say).toLatin1().toStdString();
  PeerActions actions(core, features, print, options.channel, say, options.profile);

  StopSignals stop_signals([&core](int) { core.Close(); });
  if (!stop_signals.Installed()) std::cerr << "corvane-headless: signals not handled\n";

  core.Start();
  if (core.Started() && !core.Terminated()) {
    TSysRecord& sys = core.Sys();
    if (options.alias) sys.UserName = *options.alias;
    if (options.low_latency) sys.LowLatency = true;
  }
  voice->Attach(core);

  std::unique_ptr<ChannelMover> mover;
  if (options.channel > 0 || options.code || options.phrase) {
    mover = std::make_unique<ChannelMover>(core, options.channel, kPrivateChannelPatience,
                                           options.code, options.phrase);
  }
  std::unique_ptr<ReceiveTimingReport> timing;
  if (options.jitter) timing = std::make_unique<ReceiveTimingReport>(runtime, core, print);
  std::unique_ptr<TTimer> end;
  if (options.duration_seconds > 0) {
    end = std::make_unique<TTimer>(
        runtime, Millis(static_cast<long long>(options.duration_seconds * 1000)), true);
    end->OnTimer = [&core] { core.Close(); };
  }

  // The terminate handler ends the loop, also after a fatal start.
  int status = QCoreApplication::exec();
  mover.reset();
  timing.reset();
  end.reset();
  // The lines drop even when the loop ended some other way than through the core.
  if (SerialPort* radio = voice->Serial()) radio->Close();
  foot_switch.Close();
  if (std::string error; !voice->Finish(error)) {
    std::cerr << "corvane-headless: " << error << '\n';
    if (status == 0) status = 1;
  }
  // Everything is said, saved and written. Qt Multimedia's sound server client may abort in
  // its own clean-up at exit, which would turn a good run into a crash: end here instead.
  std::fflush(nullptr);
  std::_Exit(status);
}
