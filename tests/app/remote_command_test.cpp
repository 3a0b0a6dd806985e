// The talk, VOX and mute commands: corvane's command line and the socket's lines.
#include "app/remote_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

using Args = std::vector<std::string_view>;

// Each case pairs arguments with the command and settings file parsed from them, covering both the
// separate and '=' spellings, with --settings before or after the command.
TEST(RemoteCommandTest, GoodCommandLinesGiveTheCommandAndTheSettingsFile) {
  struct Case {
    Args args;
    RemoteCommand command;
    std::optional<std::string> settings;
  };
  const Case cases[] = {
      {{"--talk", "press"}, RemoteCommand::kTalkPress, {}},
      {{"--talk", "release"}, RemoteCommand::kTalkRelease, {}},
      {{"--talk=toggle"}, RemoteCommand::kTalkToggle, {}},
      {{"--vox", "on"}, RemoteCommand::kVoxOn, {}},
      {{"--vox=off"}, RemoteCommand::kVoxOff, {}},
      {{"--mute", "on", "--settings", "a.ini"}, RemoteCommand::kMuteOn, "a.ini"},
      {{"--settings=b c.ini", "--mute", "off"}, RemoteCommand::kMuteOff, "b c.ini"},
  };
  for (const Case& c : cases) {
    // Several cases share a first argument, so the trace only narrows a failure to the command.
    SCOPED_TRACE(c.args.front());
    const auto parsed = ParseRemoteRequest(c.args);
    // The parse yields a variant: a RemoteRequest on success, a std::string message on error,
    // std::monostate when no command is given.
    const auto* request = std::get_if<RemoteRequest>(&parsed);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->command, c.command);
    EXPECT_EQ(request->settings, c.settings);
  }
}

// Options other than the three commands, --help and --settings alone included, give no request, so
// start-up goes on as usual.
TEST(RemoteCommandTest, WithoutACommandTheClientStartsAsUsual) {
  for (const Args& args :
       {Args{}, Args{"--trace"}, Args{"--settings", "a.ini", "--channel", "3"}, Args{"--help"}}) {
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ParseRemoteRequest(args)));
  }
}

TEST(RemoteCommandTest, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    Args args;
    std::string message;
  };
  // Messages quote the bad value, even an empty one after '='. Matching is case-sensitive, and a
  // following option is taken as the value. Only one command is allowed, and --settings is the
  // only other option accepted.
  const Case cases[] = {
      {{"--talk"}, "--talk takes press, release or toggle"},
      {{"--talk", "hold"}, "--talk takes press, release or toggle, not 'hold'"},
      {{"--talk", "PRESS"}, "--talk takes press, release or toggle, not 'PRESS'"},
      {{"--talk="}, "--talk takes press, release or toggle, not ''"},
      {{"--vox", "toggle"}, "--vox takes on or off, not 'toggle'"},
      {{"--mute", "1"}, "--mute takes on or off, not '1'"},
      {{"--mute", "--settings", "a.ini"}, "--mute takes on or off, not '--settings'"},
      {{"--vox", "on", "--mute", "on"}, "one of --talk, --vox and --mute at a time"},
      {{"--talk", "press", "--settings"}, "--settings needs a file"},
      {{"--talk", "press", "--trace"},
       "--talk, --vox and --mute take no other option than --settings, not --trace"},
      {{"--server", "x", "--vox", "off"},
       "--talk, --vox and --mute take no other option than --settings, not --server"},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseRemoteRequest(c.args);
    const auto* message = std::get_if<std::string>(&parsed);
    ASSERT_NE(message, nullptr) << c.message;
    EXPECT_EQ(*message, c.message);
  }
}

// CommandLine and ParseCommandLine must round-trip every command, and the exact text is checked
// for two of them.
TEST(RemoteCommandTest, EachCommandHasALineOfItsOwnAndOtherLinesNameNone) {
  const RemoteCommand all[] = {RemoteCommand::kTalkPress,  RemoteCommand::kTalkRelease,
                               RemoteCommand::kTalkToggle, RemoteCommand::kVoxOn,
                               RemoteCommand::kVoxOff,     RemoteCommand::kMuteOn,
                               RemoteCommand::kMuteOff};
  for (const RemoteCommand command : all) {
    EXPECT_EQ(ParseCommandLine(CommandLine(command)), command) << CommandLine(command);
  }
  EXPECT_EQ(CommandLine(RemoteCommand::kTalkPress), "talk press");
  EXPECT_EQ(CommandLine(RemoteCommand::kMuteOff), "mute off");
  // Spacing, case and trailing characters must match exactly, so extra blanks, a carriage return
  // or an embedded NUL byte fail, as do unknown verbs and values.
  const std::string_view others[] = {"",
                                     "raise",
                                     "talk",
                                     "talk  press",
                                     "talk press ",
                                     " talk press",
                                     "TALK PRESS",
                                     "talk press\r",
                                     "vox toggle",
                                     std::string_view("vox on\0", 7)};
  for (const std::string_view line : others) {
    EXPECT_EQ(ParseCommandLine(line), std::nullopt) << line;
  }
}

}  // namespace
}  // namespace corvane
