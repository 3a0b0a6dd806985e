/*
 * Checks that the event log keeps only the newest kMaxRows entries, newest first, while still
 * counting every entry added.
 */
#include "shell/event_log_model.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/view_changes.h"

namespace corvane {
namespace {

TEST(EventLogModelTest, KeepsTheNewestRowsUpToTheLimit) {
  ViewChanges changes;
  EventLogModel log(changes);
  const std::size_t total = EventLogModel::kMaxRows + 2;
  for (std::size_t n = 0; n < total; ++n) {
    log.AddLogEntry("t", "SEND ACK", "peer", "192.0.2.1", std::to_string(n));
  }
  ASSERT_EQ(log.Rows().size(), EventLogModel::kMaxRows);
  EXPECT_EQ(log.AddedCount(), total);
  // Two entries past the limit, so the oldest two (ports "0" and "1") are gone from the rows but
  // still counted by AddedCount.
  EXPECT_EQ(log.Rows().front().port, std::to_string(total - 1));
  EXPECT_EQ(log.Rows().back().port, "2");  // rows 0 and 1 were dropped
}

}  // namespace
}  // namespace corvane
