#include "headless/channel_mover.h"

namespace corvane {

ChannelMover::ChannelMover(ClientCore& core, int channel, Millis patience)
    : core_(core), channel_(channel), poll_(core.GetRuntime(), Millis(100), channel > 0) {
  give_up_at_ = core.GetRuntime().now() + patience;
  poll_.OnTimer = [this] { Check(); };
}

void ChannelMover::Check() {
  if (!core_.Started() || core_.Terminated()) return;
  TChannelControl& channels = core_.Channels();
  // Not before start-up has switched, and never from inside a switch still under way (its
  // pending events may run this timer): that switch would ignore ours.
  if (channels.Current == 0 || core_.Switcher().Searching()) return;
  const bool selectable = channels.Row(channel_).State != 0;
  if (!selectable && core_.GetRuntime().now() < give_up_at_) return;
  poll_.SetEnabled(false);
  if (channels.Current == channel_) return;
  channels.Current = channel_ - 1;
  core_.NextChannel();
}

}  // namespace corvane
