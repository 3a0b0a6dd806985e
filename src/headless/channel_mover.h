#pragma once

#include "app/client_core.h"
#include "platform/runtime/timer.h"

namespace corvane {

// Moves the client to a chosen channel once start-up has put it on its first one, the way a
// private channel light does: current := N - 1, then the next selectable channel. A private
// channel row becomes selectable only when the server has answered its code, so the move
// waits for that (at most `patience`) when the row is not selectable yet.
class ChannelMover {
 public:
  ChannelMover(ClientCore& core, int channel, Millis patience);

 private:
  void Check();

  ClientCore& core_;
  int channel_;
  Millis give_up_at_{0};
  TTimer poll_;
};

}  // namespace corvane
