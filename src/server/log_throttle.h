#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/runtime/ipv4.h"
#include "server/log_sink.h"

namespace corvane {

// Keeps the join and leave lines of the log readable and bounded under a flood: each
// address block (a /24) may write `lines_per_block` such lines a minute; the rest of the
// minute's joins and leaves from the block are counted and summed up in one line when the
// minute ends. At most `max_blocks` blocks are counted one by one; lines from further
// blocks are held back and summed up together.
class LogThrottle {
 public:
  using Millis = std::chrono::milliseconds;
  enum class Kind { kJoin, kLeave };

  LogThrottle(std::size_t lines_per_block, std::size_t max_blocks)
      : lines_per_block_(lines_per_block), max_blocks_(max_blocks) {}

  // Whether a line of this kind about a client at `address` is written; false: it was
  // counted for the minute's summary.
  bool Allow(Ipv4 address, Kind kind);
  // Once a minute has passed since the last summary: writes one line per block that had
  // lines held back, and starts a new minute.
  void EndMinute(Millis now, LogSink& log);

 private:
  struct Counts {
    std::size_t written = 0;
    std::size_t joins = 0;  // held back
    std::size_t leaves = 0;
  };
  static std::uint32_t Block(Ipv4 address) { return address.value & 0xFFFFFF00u; }
  static void Summarise(const std::string& where, const Counts& counts, LogSink& log);

  std::size_t lines_per_block_;
  std::size_t max_blocks_;
  Millis minute_start_{0};
  std::unordered_map<std::uint32_t, Counts> blocks_;
  Counts others_;  // blocks beyond max_blocks_
};

}  // namespace corvane
