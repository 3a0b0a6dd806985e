/*
 * Presents the event log as a Qt table without copying its rows: data() reads the log on demand,
 * while Sync() compares the log's size and added count with what the view was last told and sends
 * the view a reset, a removal or an insertion to match.
 */
#include "shell/log_table_model.h"

#include <array>

namespace corvane {
namespace {

constexpr std::array<const char*, LogTableModel::kColumns> kTitles = {"Time", "Action", "Client",
                                                                      "Address", "Port"};

// Maps a column to its row field; any column past 3 yields the port.
const std::string& Field(const EventLogModel::Row& row, int column) {
  switch (column) {
    case 0:
      return row.time;
    case 1:
      return row.action;
    case 2:
      return row.client;
    case 3:
      return row.address;
    default:
      return row.port;
  }
}

}  // namespace

LogTableModel::LogTableModel(const EventLogModel& log, QObject* parent)
    : QAbstractTableModel(parent),
      log_(log),
      shown_(static_cast<int>(log.Rows().size())),
      seen_added_(log.AddedCount()) {}

void LogTableModel::Sync() {
  const int now = static_cast<int>(log_.Rows().size());
  // The change in the added count gives the rows added since the last call, even when the log size
  // stays the same because each new row pushed an old one out.
  const std::size_t added = log_.AddedCount() - seen_added_;
  seen_added_ = log_.AddedCount();
  if (added == 0 && now == shown_) return;
  // Rows dropped at the bottom are those the new ones pushed out. If more rows are new than
  // the log holds, nothing the view knew is left: start over.
  if (added > static_cast<std::size_t>(now)) {
    beginResetModel();
    shown_ = now;
    endResetModel();
    return;
  }
  const int fresh = static_cast<int>(added);
  // Example: the view shows 100 rows, 3 were added and the log still holds 100, so 3 are dropped
  // (rows 97 to 99) and 3 are inserted at the top.
  const int dropped = shown_ + fresh - now;
  if (dropped > 0) {
    beginRemoveRows({}, shown_ - dropped, shown_ - 1);
    shown_ -= dropped;
    endRemoveRows();
  }
  if (fresh > 0) {
    beginInsertRows({}, 0, fresh - 1);
    shown_ += fresh;
    endInsertRows();
  }
}

int LogTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

int LogTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (row >= log_.Rows().size()) return {};
  return QString::fromStdString(Field(log_.Rows()[row], index.column()));
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section < 0 || section >= kColumns) return {};
  return QString::fromLatin1(kTitles[static_cast<std::size_t>(section)]);
}

}  // namespace corvane
