#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "shell/view_changes.h"

namespace corvane {

// The event log window's table: newest row first, at most kMaxRows rows (the oldest goes when
// a new row would pass the limit, so a log left open for days stays bounded). Rows are made
// only while the window is visible; the callers ask Visible() first (AddLogEntry itself does
// not). Reports "Log" with the row's five texts joined by blanks, and "LogVisible" on/off.
class EventLogModel {
 public:
  struct Row {
    std::string time, action, client, address, port;
  };

  static constexpr std::size_t kMaxRows = 50000;

  explicit EventLogModel(const ViewChanges& changes) : changes_(changes) {}

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  const std::deque<Row>& Rows() const { return rows_; }
  // How many rows were ever added, dropped ones included: a view that remembers this number
  // learns how many rows are new since it last looked.
  std::size_t AddedCount() const { return added_; }

  void AddLogEntry(std::string time, std::string action, std::string client, std::string address,
                   std::string port);

 private:
  const ViewChanges& changes_;
  bool visible_ = false;
  std::deque<Row> rows_;
  std::size_t added_ = 0;
};

}  // namespace corvane
