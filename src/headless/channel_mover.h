#pragma once

#include <optional>
#include <string>

#include "app/client_core.h"
#include "platform/runtime/timer.h"

namespace corvane {

// Fills private channel slot 1 and moves the client to a chosen channel once start-up has put
// it on its first one, the way a private channel light does: current := N - 1, then the next
// selectable channel. A private channel row becomes selectable only when the server has
// answered its code, so the move waits for that (at most `patience`) when the row is not
// selectable yet.
//
// The code is filled in only after start-up has switched: start-up fills the channel table
// afresh, so an answer that came in before would be lost while its light stays lit, and the
// code would never be asked for again.
class ChannelMover {
 public:
  // `channel` 0: no move; `code` empty: slot 1 as stored.
  ChannelMover(ClientCore& core, int channel, Millis patience, std::optional<std::string> code = {},
               std::optional<std::string> phrase = {});

 private:
  void Check();

  ClientCore& core_;
  int channel_;
  std::optional<std::string> code_;
  std::optional<std::string> phrase_;
  Millis patience_;
  std::optional<Millis> give_up_at_;
  TTimer poll_;
};

}  // namespace corvane
