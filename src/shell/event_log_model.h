#pragma once

#include <string>
#include <vector>

#include "shell/view_changes.h"

namespace corvane {

// The event log window's table: newest row first, never trimmed. Rows are made only while
// the window is visible; the callers ask Visible() first (AddLogEntry itself does not).
// Reports "Log" with the row's five texts joined by blanks, and "LogVisible" on/off.
class EventLogModel {
 public:
  struct Row {
    std::string time, action, client, address, port;
  };

  explicit EventLogModel(const ViewChanges& changes) : changes_(changes) {}

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  const std::vector<Row>& Rows() const { return rows_; }

  void AddLogEntry(std::string time, std::string action, std::string client, std::string address,
                   std::string port);

 private:
  const ViewChanges& changes_;
  bool visible_ = false;
  std::vector<Row> rows_;
};

}  // namespace corvane
