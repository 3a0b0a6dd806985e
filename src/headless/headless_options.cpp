/*
 * Turns the headless client's command line into HeadlessOptions and holds its usage text. Each
 * argument is tried first as --help or -h, then against the bare flags, which only set a bool,
 * then against the setters, which take a value and return false to reject it. The first unknown
 * option, missing value or rejected value ends parsing with an error text. Conflicting
 * combinations are checked only after every argument has been read. An option given twice keeps
 * its last value.
 */
#include "headless/headless_options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace corvane {

const std::string_view kHeadlessUsage =
    "Usage: corvane-headless [options]\n"
    "\n"
    "A Corvane client without windows: registers with the rendezvous server, joins a\n"
    "channel and prints one line per change of what a window would show.\n"
    "\n"
    "  --server HOST       the rendezvous server (default: the ServerHost setting)\n"
    "  --bind ADDRESS      local IPv4 address for both sockets (several clients on one\n"
    "                      machine: 127.0.0.2, 127.0.0.3, ...)\n"
    "  --alias NAME        the alias shown to other users\n"
    "  --channel N         after start-up, move to channel N (1 to 999)\n"
    "  --code CODE         private channel code of slot 1\n"
    "  --phrase PHRASE     pass phrase of slot 1 (codes beginning with E)\n"
    "  --duration SECONDS  leave after this time, at most a year (default: run until\n"
    "                      SIGINT/SIGTERM)\n"
    "  --settings FILE     settings file (default: the per-user settings file)\n"
    "  --low-latency       start each peer's voice after a pre-roll that covers its\n"
    "                      measured jitter (2 to 15 blocks) instead of 15 blocks\n"
    "  --jitter            print each talking peer's pre-roll and jitter once a second\n"
    "  --paths             print each peer's path when it changes, as \"Path <alias>:\n"
    "                      <direct|LAN|one way|none|waiting> since <seconds>\"\n"
    "  --flag COUNTRY      print the name of the country's flag and the path it is\n"
    "                      fetched from, one per line, and exit\n"
    "  --say TEXT          say the line to each peer once it is listed on the channel\n"
    "  --profile           ask each peer listed on the channel for its profile\n"
    "  --photo FILE.jpg    the own profile photo sent to peers that ask (default: the\n"
    "                      profile photo file)\n"
    "  --help              show this text\n"
    "Every line received is printed as \"Chat <alias>: <text>\", every profile as\n"
    "\"Profile <alias>\" with its fields.\n"
    "\n"
    "Voice (default: the microphone and speakers of the sound card):\n"
    "  --play FILE.wav     the file is the microphone, in real time, once, then silence\n"
    "  --record FILE.wav   everything played, mixed, written at the end (22050 Hz mono)\n"
    "  --talk              hold the talk button while the input plays (VOX off); with\n"
    "                      --play until the end of the file, else the whole run\n"
    "  --echo              echo-test peer: sends every transmission it hears back to\n"
    "                      the channel once it has ended\n"
    "  --radio-link N      key a radio through --serial DEVICE while voice arrives on\n"
    "  --serial DEVICE     channel N (DTR and RTS raised while keyed)\n"
    "With --play, --record or --echo the sound card is not used: without --play or --echo\n"
    "the microphone is silent, without --record what is played is dropped.\n";

namespace {

// True only when the whole text is a decimal int that fits. "12x" and "" fail because the parse
// must reach the text's end, "+5" and " 5" fail because from_chars takes no sign or spaces, and a
// value too large for int fails with result_out_of_range.
bool ParseInt(std::string_view text, int& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// The longest --duration: a year, so that it stays a whole number of milliseconds.
constexpr double kMaxSeconds = 365.0 * 24 * 3600;

// Takes fixed or scientific notation, for example "1.5" or "1e3". It rejects "nan", "inf" and
// "-1", although from_chars parses them, and anything above kMaxSeconds.
bool ParseSeconds(std::string_view text, double& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(out) &&
         out >= 0 && out <= kMaxSeconds;
}

}  // namespace

std::variant<HeadlessOptions, std::string> ParseHeadlessOptions(
    const std::vector<std::string_view>& args) {
  HeadlessOptions options;
  using Setter = std::function<bool(std::string_view)>;
  // Makes a setter that stores any value, even an empty one, into an optional string field of
  // `options`. The comma operator makes the lambda assign first and then return true. The setters
  // refer to `options` by reference, so they are used only inside this call.
  auto text = [](std::optional<std::string>& field) {
    return Setter([&field](std::string_view v) { return field = std::string(v), true; });
  };
  const std::map<std::string_view, Setter> setters = {
      {"--server", text(options.server)},
      {"--bind", Setter([&](std::string_view v) { return options.bind = v, true; })},
      {"--alias", text(options.alias)},
      {"--channel", Setter([&](std::string_view v) {
         // The field is written before the range check, but a rejected value such as "0" or "1000"
         // still ends parsing with an error, so no options are returned.
         return ParseInt(v, options.channel) && options.channel >= 1 && options.channel <= 999;
       })},
      {"--code", text(options.code)},
      {"--phrase", text(options.phrase)},
      {"--duration",
       Setter([&](std::string_view v) { return ParseSeconds(v, options.duration_seconds); })},
      {"--settings", text(options.settings)},
      {"--play", text(options.play)},
      {"--record", text(options.record)},
      {"--radio-link", Setter([&](std::string_view v) {
         return ParseInt(v, options.radio_link_channel) && options.radio_link_channel >= 1 &&
                options.radio_link_channel <= 999;
       })},
      {"--serial", text(options.serial)},
      {"--flag", text(options.flag)},
      {"--say", text(options.say)},
      {"--photo", text(options.photo)},
  };
  // Flags take no value. "--talk=1" is not in this table, and its name "--talk" is not among the
  // setters, so it ends as an unknown option.
  const std::map<std::string_view, bool*> flags = {
      {"--talk", &options.talk},
      {"--echo", &options.echo},
      {"--low-latency", &options.low_latency},
      {"--jitter", &options.jitter},
      {"--paths", &options.paths},
      {"--profile", &options.profile},
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Help does not stop parsing, so a later bad option is still reported instead of the usage.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (const auto flag = flags.find(arg); flag != flags.end()) {
      *flag->second = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> value;
    // Splits at the first '=': "--say=a=b" says "a=b". "--say=" gives an empty value that counts
    // as present, so the next argument is not taken.
    if (const auto equals = arg.find('='); equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    const auto setter = setters.find(name);
    // The message shows the whole argument, including any "=value".
    if (setter == setters.end()) return "unknown option " + std::string(arg);
    if (!value) {
      // The next argument is taken even when it looks like an option: "--alias --talk" sets the
      // alias to "--talk".
      if (i + 1 == args.size()) return std::string(name) + " needs a value";
      value = args[++i];
    }
    if (!setter->second(*value)) {
      return "bad value for " + std::string(name) + ": " + std::string(*value);
    }
  }
  // --echo supplies its own microphone and presses and releases talk through its callback, so
  // --play or --talk would clash with it.
  if (options.echo && options.play)
    return std::string("--echo and --play both feed the microphone");
  if (options.echo && options.talk) return std::string("--echo holds the talk button itself");
  // Each of --radio-link and --serial needs the other: a channel without a port, or a port without
  // a channel, is rejected.
  if ((options.radio_link_channel > 0) != options.serial.has_value()) {
    return std::string("--radio-link and --serial go together");
  }
  return options;
}

}  // namespace corvane
