/*
 * Builds a top-level event log window with a read-only table fed by LogTableModel above a note
 * box, and reports the window's shows and hides that the program asks for through on_visible.
 * RowsChanged() must be called after the log changes, because the table model learns of changes
 * only through Sync().
 */
#include "shell/log_window.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <array>

#include "shell/log_table_model.h"

namespace corvane {
namespace {

constexpr std::array<int, LogTableModel::kColumns> kColumnWidths = {75, 100, 75, 85, 60};
constexpr int kMemoHeight = 118;

}  // namespace

TLogWindow::TLogWindow(EventLogModel& model, std::function<void(bool visible)> on_visible,
                       QWidget* parent)
    : QWidget(parent, Qt::Window),
      on_visible_(std::move(on_visible)),
      rows_(new LogTableModel(model, this)),
      table_(new QTableView(this)),
      memo_(new QPlainTextEdit(this)) {
  setWindowTitle(QStringLiteral("LogWindow"));
  setObjectName(QStringLiteral("LogWindow"));

  table_->setModel(rows_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setShowGrid(false);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  table_->setCornerButtonEnabled(false);
  table_->verticalHeader()->hide();
  // Fixed row heights keep a long log cheap: the view never measures its rows.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Each row is one text line high plus 4 pixels.
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table_->horizontalHeader()->setHighlightSections(false);
  for (int c = 0; c < LogTableModel::kColumns; ++c) {
    // Widths for Time, Action, Client, Address and Port, in that order.
    table_->setColumnWidth(c, kColumnWidths[static_cast<std::size_t>(c)]);
  }

  memo_->setFixedHeight(kMemoHeight);
  memo_->setPlaceholderText(QStringLiteral("Notes"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // The table takes all spare height; the note box keeps its fixed height.
  layout->addWidget(table_, 1);
  layout->addWidget(memo_);

  resize(696, 308);
}

void TLogWindow::RowsChanged() {
  rows_->Sync();
}

void TLogWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The desktop's own show and hide (restoring, minimising) do not change what is recorded.
  if (!event->spontaneous() && on_visible_) on_visible_(true);
}

void TLogWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Closing the window hides it, so a close also ends up here and reports false.
  if (!event->spontaneous() && on_visible_) on_visible_(false);
}

}  // namespace corvane
