/*
 * Holds the event log's rows, newest first, and reports through ViewChanges. SetVisible reports
 * only a real change. AddLogEntry joins the five texts for its report, drops the oldest row at the
 * cap and counts every row.
 */
#include "shell/event_log_model.h"

#include <utility>

namespace corvane {

void EventLogModel::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  changes_.Report("LogVisible", visible ? "on" : "off");
}

void EventLogModel::AddLogEntry(std::string time, std::string action, std::string client,
                                std::string address, std::string port) {
  Row row{std::move(time), std::move(action), std::move(client), std::move(address),
          std::move(port)};
  const std::string report =
      row.time + " " + row.action + " " + row.client + " " + row.address + " " + row.port;
  if (rows_.size() == kMaxRows) rows_.pop_back();
  rows_.push_front(std::move(row));
  ++added_;
  changes_.Report("Log", report);
}

}  // namespace corvane
