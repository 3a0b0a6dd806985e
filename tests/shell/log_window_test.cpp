/*
 * Qt Test cases for the log window over an EventLogModel. They cover its layout, newest-first
 * ordering, dropping the oldest rows at the limit, and the visibility reports it sends through the
 * callback it is given. Each test gets a fresh model and window from init.
 */
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "shell/event_log_model.h"
#include "shell/log_window.h"
#include "shell/view_changes.h"

namespace corvane {

class LogWindowTest : public QObject {
  Q_OBJECT

 private:
  // Adds one entry and tells the window. n gives a distinct client and port 5000 + n, and the time
  // ends in n mod 10, so Add(2) yields "12:00:02", "peer2" and "5002".
  void Add(int n) {
    model_->AddLogEntry("12:00:0" + std::to_string(n % 10), "SEND ACK", "peer" + std::to_string(n),
                        "192.0.2.1", std::to_string(5000 + n));
    window_->RowsChanged();
  }
  QString Cell(int row, int column) const {
    const QAbstractItemModel* table = window_->Table()->model();
    return table->data(table->index(row, column)).toString();
  }
  void MakeWindow() {
    // The callback appends every visibility change the window reports, in order, to visible_.
    window_ = std::make_unique<TLogWindow>(*model_, [this](bool v) { visible_.push_back(v); });
  }

 private slots:
  void init() {
    model_ = std::make_unique<EventLogModel>(changes_);
    visible_.clear();
    MakeWindow();
  }
  void cleanup() {
    // The window goes first because it was built over the model.
    window_.reset();
    model_.reset();
  }

  void showsFiveColumnsUnderAMemo() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("LogWindow"));
    QCOMPARE(window_->size(), QSize(696, 308));
    const QStringList titles = {"Time", "Action", "Client", "Address", "Port"};
    const std::vector<int> widths = {75, 100, 75, 85, 60};
    QTableView* table = window_->Table();
    QCOMPARE(table->model()->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
      QCOMPARE(table->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
      QCOMPARE(table->columnWidth(c), widths[static_cast<std::size_t>(c)]);
    }
    QCOMPARE(window_->Memo()->height(), 118);
    QVERIFY(window_->Memo()->toPlainText().isEmpty());
  }

  void listsTheNewestRowFirst() {
    Add(1);
    Add(2);
    QCOMPARE(window_->Table()->model()->rowCount(), 2);
    const QStringList newest = {"12:00:02", "SEND ACK", "peer2", "192.0.2.1", "5002"};
    for (int c = 0; c < 5; ++c) QCOMPARE(Cell(0, c), newest[c]);
    QCOMPARE(Cell(1, 2), QStringLiteral("peer1"));
  }

  // At the limit each new row pushes the oldest out of the log and out of the table.
  void dropsTheOldestRowAtTheLimit() {
    // kMaxRows - 1 old rows: the first Add fills the log and each of the next two pushes one old
    // row out.
    for (std::size_t i = 0; i + 1 < EventLogModel::kMaxRows; ++i) {
      model_->AddLogEntry("t", "Receive ACK", "old", "192.0.2.9", "1");
    }
    MakeWindow();  // a window opened on a nearly full log
    const int limit = static_cast<int>(EventLogModel::kMaxRows);
    for (int n = 1; n <= 3; ++n) Add(n);
    QCOMPARE(window_->Table()->model()->rowCount(), limit);
    QCOMPARE(Cell(0, 2), QStringLiteral("peer3"));
    // Newest first: peer3 at row 0, peer2 at row 1, peer1 at row 2, with the surviving old rows
    // below.
    QCOMPARE(Cell(2, 2), QStringLiteral("peer1"));
    QCOMPARE(Cell(limit - 1, 2), QStringLiteral("old"));

    // Many rows at once, more than the log holds: the table starts over from the log.
    for (int n = 0; n < limit + 5; ++n) model_->AddLogEntry("t", "SEND ACK", "new", "a", "2");
    // limit + 5 entries between two refreshes overflow the log, so no old row survives and even
    // the last row is new.
    window_->RowsChanged();
    QCOMPARE(window_->Table()->model()->rowCount(), limit);
    QCOMPARE(Cell(limit - 1, 2), QStringLiteral("new"));
  }

  void closingHidesAndStopsTheLog() {
    window_->show();
    // Showing reports true through the callback, and closing later reports false.
    QCOMPARE(visible_, std::vector<bool>{true});
    Add(1);
    QVERIFY(window_->close());
    QVERIFY(window_->isHidden());
    QCOMPARE(visible_, (std::vector<bool>{true, false}));
    window_->show();  // rows made before stay
    QCOMPARE(window_->Table()->model()->rowCount(), 1);
    QCOMPARE(visible_, (std::vector<bool>{true, false, true}));
  }

 private:
  // Outlives each model, which init builds on it.
  ViewChanges changes_;
  std::unique_ptr<EventLogModel> model_;
  std::unique_ptr<TLogWindow> window_;
  std::vector<bool> visible_;
};

}  // namespace corvane

QTEST_MAIN(corvane::LogWindowTest)
#include "log_window_test.moc"
