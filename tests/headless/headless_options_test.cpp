/*
 * ParseHeadlessOptions returns either HeadlessOptions or a message string, and these tests tell
 * the two apart with holds_alternative. They check value options given both as "--x value" and
 * "--x=value", and plain flags. They also check that UsesSoundCard is true only when no files are
 * played or recorded and --echo is absent. Finally, every argument set that contradicts itself or
 * carries a bad value must give a message.
 */
#include "headless/headless_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// The braced lists of string literals become string_views. The literals outlive the call, so the
// views stay valid.
std::variant<HeadlessOptions, std::string> Parse(std::vector<std::string_view> args) {
  return ParseHeadlessOptions(args);
}

TEST(HeadlessOptions, VoiceOptions) {
  const auto parsed =
      Parse({"--play", "in.wav", "--record=out.wav", "--talk", "--channel", "7", "--radio-link",
             "7", "--serial", "/dev/ttyUSB0", "--low-latency", "--jitter"});
  // On failure, the parser's message is printed with the test's.
  ASSERT_TRUE(std::holds_alternative<HeadlessOptions>(parsed)) << std::get<std::string>(parsed);
  const HeadlessOptions& o = std::get<HeadlessOptions>(parsed);
  EXPECT_EQ(o.play, "in.wav");
  EXPECT_EQ(o.record, "out.wav");
  EXPECT_TRUE(o.talk);
  EXPECT_FALSE(o.echo);
  EXPECT_EQ(o.channel, 7);
  EXPECT_EQ(o.radio_link_channel, 7);
  EXPECT_EQ(o.serial, "/dev/ttyUSB0");
  EXPECT_TRUE(o.low_latency && o.jitter);
  // Playing from and recording to files leaves the sound card unused.
  EXPECT_FALSE(o.UsesSoundCard());
}

TEST(HeadlessOptions, SoundCardOnlyWithoutFilesOrEcho) {
  const auto plain = Parse({"--talk"});
  ASSERT_TRUE(std::holds_alternative<HeadlessOptions>(plain));
  EXPECT_TRUE(std::get<HeadlessOptions>(plain).UsesSoundCard());
  const auto echo = Parse({"--echo"});
  ASSERT_TRUE(std::holds_alternative<HeadlessOptions>(echo));
  EXPECT_FALSE(std::get<HeadlessOptions>(echo).UsesSoundCard());
}

TEST(HeadlessOptions, RefusesContradictionsAndBadValues) {
  // Each set must be refused: echo together with play or talk, and radio-link or serial given
  // without the other. Radio-link channels 0 and 1000 are refused too, as are play without its
  // file and flags given a value. Durations that are negative, infinite, NaN or 1e300 are also
  // refused.
  const std::vector<std::vector<std::string_view>> bad = {
      {"--echo", "--play", "x.wav"},
      {"--echo", "--talk"},
      {"--radio-link", "5"},
      {"--serial", "/dev/ttyUSB0"},
      {"--radio-link", "0", "--serial", "/dev/ttyUSB0"},
      {"--radio-link", "1000", "--serial", "/dev/ttyUSB0"},
      {"--play"},
      {"--talk=1"},
      {"--low-latency=1"},
      {"--duration", "-1"},
      {"--duration", "inf"},
      {"--duration", "nan"},
      {"--duration", "1e300"},
  };
  for (const auto& args : bad) {
    // The set's first argument names it in a failure.
    EXPECT_TRUE(std::holds_alternative<std::string>(Parse(args))) << args.front();
  }
}

}  // namespace
}  // namespace corvane
