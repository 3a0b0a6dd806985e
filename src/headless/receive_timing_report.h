#pragma once

#include <functional>
#include <string_view>

#include "app/client_core.h"
#include "platform/runtime/timer.h"

namespace corvane {

// Once a second, one line for each peer heard within that second: its pre-roll in blocks and
// its measured jitter, as "Receive" "<alias> pre-roll <n> blocks, jitter <ms> ms".
class ReceiveTimingReport {
 public:
  using Print = std::function<void(std::string_view what, std::string_view value)>;

  // `core` must outlive the report.
  ReceiveTimingReport(Runtime& runtime, ClientCore& core, Print print);

 private:
  void Tick();

  Runtime& runtime_;
  ClientCore& core_;
  Print print_;
  TTimer timer_;
};

}  // namespace corvane
