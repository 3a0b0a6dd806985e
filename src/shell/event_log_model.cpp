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
  rows_.insert(rows_.begin(), std::move(row));
  changes_.Report("Log", report);
}

}  // namespace corvane
