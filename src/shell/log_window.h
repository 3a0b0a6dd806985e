#pragma once

#include <QWidget>
#include <functional>

#include "shell/event_log_model.h"

class QPlainTextEdit;
class QTableView;

namespace corvane {

class LogTableModel;

// The event log window: the log's rows in a five-column table, newest first, over a free-text
// note area that the user may type in. Showing it reports on_visible(true); closing it hides
// it and reports on_visible(false), so that the log records only while it is seen (a window
// minimised by the desktop still counts as shown).
class TLogWindow : public QWidget {
 public:
  TLogWindow(EventLogModel& model, std::function<void(bool visible)> on_visible,
             QWidget* parent = nullptr);

  // The log has changed (a row added, perhaps the oldest dropped): update the table.
  void RowsChanged();

  QTableView* Table() const { return table_; }
  QPlainTextEdit* Memo() const { return memo_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  std::function<void(bool)> on_visible_;
  LogTableModel* rows_;
  QTableView* table_;
  QPlainTextEdit* memo_;
};

}  // namespace corvane
