/*
 * Allow first spends a /24 block's allowance of lines for the minute and then counts its joins and
 * leaves; EndMinute writes the counts and clears every block. A minute begins at the first
 * EndMinute call that comes 60 s or more after the previous one.
 */
#include "server/log_throttle.h"

#include <string>

namespace corvane {

constexpr LogThrottle::Millis kMinute{60000};

bool LogThrottle::Allow(Ipv4 address, Kind kind) {
  auto found = blocks_.find(Block(address));
  // New blocks are counted one by one only while there is room; any others fall to others_.
  if (found == blocks_.end() && blocks_.size() < max_blocks_) {
    found = blocks_.emplace(Block(address), Counts{}).first;
  }
  Counts& counts = found == blocks_.end() ? others_ : found->second;
  // others_ never writes a line: its joins and leaves are always counted.
  if (found != blocks_.end() && counts.written < lines_per_block_) {
    ++counts.written;
    return true;
  }
  ++(kind == Kind::kJoin ? counts.joins : counts.leaves);
  return false;
}

void LogThrottle::EndMinute(Millis now, LogSink& log) {
  if (now - minute_start_ < kMinute) return;
  minute_start_ = now;
  for (const auto& [block, counts] : blocks_) {
    Summarise("address block " + FormatIpv4(Ipv4{block}) + "/24", counts, log);
  }
  Summarise("other address blocks", others_, log);
  // Clearing also resets each block's allowance of written lines for the next minute.
  blocks_.clear();
  others_ = {};
}

void LogThrottle::Summarise(const std::string& where, const Counts& counts, LogSink& log) {
  if (counts.joins == 0 && counts.leaves == 0) return;
  log.Line(where + ": " + std::to_string(counts.joins) + " more joins and " +
           std::to_string(counts.leaves) + " more leaves in the last minute");
}

}  // namespace corvane
