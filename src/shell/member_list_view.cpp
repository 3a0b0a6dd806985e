/*
 * Shows the member list model in a QListWidget and keeps it in step with the model's reports.
 * Apply changes a single item when the widget's count fits the reported change, and otherwise
 * rebuilds everything from the model; ApplyPath refreshes only an item's path role. MakeItem
 * derives each item from the model, and the delegate reads that role to draw the mark beside the
 * alias. The current row is written into the model, and the model's selection is written back with
 * signals blocked, so neither echoes the other.
 */
#include "shell/member_list_view.h"
#include "shell/latin1.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <charconv>
#include <memory>

#include "shell/panel_icons.h"

namespace corvane {
namespace {

// The index after the report's first word ("insert 3 bob;1" -> 3); -1 when there is none.
int ReportIndex(std::string_view report) {
  const auto blank = report.find(' ');
  if (blank == std::string_view::npos) return -1;
  const std::string_view rest = report.substr(blank + 1);
  int index = -1;
  // from_chars stops at the first non-digit, so "3 bob;1" gives 3; if no digits follow, index
  // keeps -1.
  std::from_chars(rest.data(), rest.data() + rest.size(), index);
  return index;
}

// Where a line keeps its path state, for the delegate that draws the mark.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kMarkSize = 16;
constexpr int kMarkMargin = 4;

// Draws each line as usual, then its path mark at the right end, clear of the alias.
class PathMarkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem line(option);
    // The line is painted into a rectangle shortened by the mark and its margin, so the alias
    // never runs under the mark.
    line.rect.setRight(option.rect.right() - kMarkSize - kMarkMargin);
    QStyledItemDelegate::paint(painter, line, index);
    const QVariant state = index.data(kPathRole);
    // An item without the path role gets no mark.
    if (!state.isValid()) return;
    // The mark is centred vertically and sits half a margin in from the right edge, inside the
    // strip cut off above.
    const QRect mark(option.rect.right() - kMarkSize - kMarkMargin / 2,
                     option.rect.center().y() - kMarkSize / 2, kMarkSize, kMarkSize);
    PathIcon(static_cast<PathState>(state.toInt())).paint(painter, mark);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Widened by the mark and its margin, and at least as tall as the mark, so the text keeps its
    // natural width after paint cuts the strip off.
    return {size.width() + kMarkSize + kMarkMargin, std::max(size.height(), kMarkSize)};
  }
};

QString PathText(PathState state, const QString& since) {
  // Any state not listed, None included, falls through to the no-path sentence.
  switch (state) {
    case PathState::Waiting:
      return MemberListView::tr("Waiting for its first datagram (listed since %1)").arg(since);
    case PathState::Direct:
      return MemberListView::tr("Direct since %1: its datagrams reach you from its public address")
          .arg(since);
    case PathState::Lan:
      return MemberListView::tr(
                 "LAN since %1: its datagrams reach you from its own address on "
                 "your network")
          .arg(since);
    case PathState::OneWay:
      return MemberListView::tr("One way since %1: your datagrams go out, nothing comes back")
          .arg(since);
    case PathState::None:
      break;
  }
  return MemberListView::tr("No path since %1: nothing heard, and it is no longer announced")
      .arg(since);
}

}  // namespace

MemberListView::MemberListView(MemberListModel& model, QWidget* parent)
    : QListWidget(parent), model_(model) {
  // The delegate is parented to the view, which deletes it.
  setItemDelegate(new PathMarkDelegate(this));
  setObjectName("ListBox1");
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setIconSize(QSize(16, 16));
  // Every current-row change, including the user's clicks, lands in the model; the view's own row
  // changes are made with signals blocked.
  connect(this, &QListWidget::currentRowChanged, this,
          [this](int row) { model_.SetSelected(row); });
  // Shows whatever the model already holds when the view is made.
  Rebuild();
}

QListWidgetItem* MemberListView::MakeItem(std::size_t index) const {
  // index must be below the model's count: Lines() is indexed without a check.
  const std::string& line = model_.Lines()[index];
  const std::string_view alias = MemberLineAlias(line);
  auto* item = new QListWidgetItem(Latin1(alias));
  switch (MemberLinePicture(line)) {
    case 1:
      item->setIcon(GreenDotIcon());
      item->setToolTip(tr("Same channel key"));
      break;
    case 2:
      item->setIcon(ProhibitedIcon());
      item->setToolTip(tr("Different channel key: you cannot hear each other"));
      break;
    default: {
      // Keeps the aliases aligned whether or not a line has a picture.
      QPixmap blank(16, 16);
      blank.fill(Qt::transparent);
      item->setIcon(QIcon(blank));
      break;
    }
  }
  // The path state is stored as an int under kPathRole; the delegate casts it back to PathState.
  item->setData(kPathRole, static_cast<int>(model_.Path(index).state));
  return item;
}

void MemberListView::Apply(std::string_view report) {
  const int index = ReportIndex(report);
  const int lines = static_cast<int>(model_.Count());
  // Incremental only when the widget trails the model by exactly this change: after an insert the
  // model has one more line than the widget, e.g. model 5, widget 4, insert at 2.
  if (report.starts_with("insert ") && index >= 0 && index < lines && count() + 1 == lines) {
    insertItem(index, MakeItem(static_cast<std::size_t>(index)));
  } else if (report.starts_with("set ") && index >= 0 && index < count() && count() == lines) {
    // The line changes in place, so the selection is never touched.
    const std::unique_ptr<QListWidgetItem> fresh(MakeItem(static_cast<std::size_t>(index)));
    QListWidgetItem* line = item(index);
    line->setText(fresh->text());
    line->setIcon(fresh->icon());
    line->setToolTip(fresh->toolTip());
    line->setData(kPathRole, fresh->data(kPathRole));
  } else if (report.starts_with("remove ") && index >= 0 && index < count() &&
             count() - 1 == lines) {
    // takeItem hands the item back to the caller, which must delete it.
    delete takeItem(index);
  } else {
    Rebuild();  // "clear", or a list that does not match the model any more
  }
  // The list and the model agree on the selection, also after a line above it came or went.
  const int selected = model_.Selected();
  if (currentRow() != selected) {
    // Blocked so setCurrentRow does not send the row straight back to the model through
    // currentRowChanged.
    const QSignalBlocker block(this);
    setCurrentRow(selected);
  }
}

void MemberListView::ApplyPath(std::string_view report) {
  const auto blank = report.find(' ');
  int index = -1;
  // The index is the report's first word; std::min covers a report with no blank, where find
  // returns npos.
  std::from_chars(report.data(), report.data() + std::min(blank, report.size()), index);
  // Ignored while the widget and model differ in count; a later rebuild picks the path up from the
  // model.
  if (index < 0 || index >= count() || count() != static_cast<int>(model_.Count())) return;
  item(index)->setData(kPathRole,
                       static_cast<int>(model_.Path(static_cast<std::size_t>(index)).state));
}

QString MemberListView::ToolTipFor(int row) const {
  const QListWidgetItem* line = item(row);
  if (line == nullptr) return {};
  QStringList text;
  if (!line->toolTip().isEmpty()) text << line->toolTip();
  // A row beyond the model's lines gets no path sentence.
  if (row < static_cast<int>(model_.Count())) {
    const PathMark path = model_.Path(static_cast<std::size_t>(row));
    // Without a clock the start time is written as seconds with three decimals from the
    // millisecond count: 12345 ms gives "12.345".
    const QString since =
        clock_ ? clock_(path.since)
               : QString::number(static_cast<double>(path.since.count()) / 1000.0, 'f', 3);
    text << PathText(path.state, since);
  }
  if (details_) {
    const QString details = details_(row);
    if (!details.isEmpty()) text << details;
  }
  return text.join('\n');
}

void MemberListView::Rebuild() {
  // Signals stay blocked so clearing the list does not push a -1 selection into the model before
  // it is restored below.
  const QSignalBlocker block(this);
  clear();
  for (std::size_t i = 0; i < model_.Count(); ++i) addItem(MakeItem(i));
  setCurrentRow(model_.Selected());
}

bool MemberListView::viewportEvent(QEvent* event) {
  // Only tooltip events are taken over; all others go to QListWidget.
  if (event->type() != QEvent::ToolTip) return QListWidget::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QListWidgetItem* line = itemAt(help->pos());
  // Over empty space any shown tooltip is hidden; returning true marks the event handled.
  if (line == nullptr) {
    QToolTip::hideText();
    return true;
  }
  // The text is built at each showing, so the details reflect the current state.
  QToolTip::showText(help->globalPos(), ToolTipFor(row(line)), viewport());
  return true;
}

void MemberListView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  // The menu holds a single disabled Text Chat entry; exec blocks until it closes.
  menu.addAction(tr("Text Chat"))->setEnabled(false);
  menu.exec(event->globalPos());
}

}  // namespace corvane
