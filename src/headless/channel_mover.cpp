#include "headless/channel_mover.h"

#include <utility>

namespace corvane {

ChannelMover::ChannelMover(ClientCore& core, int channel, Millis patience,
                           std::optional<std::string> code, std::optional<std::string> phrase)
    : core_(core),
      channel_(channel),
      code_(std::move(code)),
      phrase_(std::move(phrase)),
      patience_(patience),
      poll_(core.GetRuntime(), Millis(100), channel > 0 || code_ || phrase_) {
  poll_.OnTimer = [this] { Check(); };
}

void ChannelMover::Check() {
  if (!core_.Started() || core_.Terminated()) return;
  TChannelControl& channels = core_.Channels();
  // Not before start-up has switched, and never from inside a switch still under way (its
  // pending events may run this timer): that switch would ignore ours.
  if (channels.Current == 0 || core_.Switcher().Searching()) return;
  if (code_ || phrase_) {
    TSysRecord& sys = core_.Sys();
    if (code_) sys.ChannelKey001 = *code_;
    if (phrase_) sys.ChannelEnc001 = *phrase_;
    code_.reset();
    phrase_.reset();
  }
  if (channel_ == 0) {
    poll_.SetEnabled(false);
    return;
  }
  if (!give_up_at_) give_up_at_ = core_.GetRuntime().now() + patience_;
  const bool selectable = channels.Row(channel_).State != 0;
  if (!selectable && core_.GetRuntime().now() < *give_up_at_) return;
  poll_.SetEnabled(false);
  if (channels.Current == channel_) return;
  channels.Current = channel_ - 1;
  core_.NextChannel();
}

}  // namespace corvane
