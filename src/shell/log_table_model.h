#pragma once

#include <QAbstractTableModel>
#include <cstddef>

#include "shell/event_log_model.h"

namespace corvane {

// The event log's rows as a five-column Qt table, newest first. It reads the rows straight
// from the log, so a long log costs nothing to show; Sync() tells the view what changed since
// the last call (rows added at the top, rows dropped at the bottom).
class LogTableModel : public QAbstractTableModel {
 public:
  static constexpr int kColumns = 5;

  explicit LogTableModel(const EventLogModel& log, QObject* parent = nullptr);

  void Sync();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const EventLogModel& log_;
  // What the view has been told: rows shown and the log's added count at that time.
  int shown_ = 0;
  std::size_t seen_added_ = 0;
};

}  // namespace corvane
