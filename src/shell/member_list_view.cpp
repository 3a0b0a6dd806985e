#include "shell/member_list_view.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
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
  std::from_chars(rest.data(), rest.data() + rest.size(), index);
  return index;
}

}  // namespace

MemberListView::MemberListView(MemberListModel& model, QWidget* parent)
    : QListWidget(parent), model_(model) {
  setObjectName("ListBox1");
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setIconSize(QSize(16, 16));
  connect(this, &QListWidget::currentRowChanged, this,
          [this](int row) { model_.SetSelected(row); });
  Rebuild();
}

QListWidgetItem* MemberListView::MakeItem(std::size_t index) const {
  const std::string& line = model_.Lines()[index];
  const std::string_view alias = MemberLineAlias(line);
  auto* item =
      new QListWidgetItem(QString::fromLatin1(alias.data(), static_cast<qsizetype>(alias.size())));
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
  return item;
}

void MemberListView::Apply(std::string_view report) {
  const int index = ReportIndex(report);
  const int lines = static_cast<int>(model_.Count());
  if (report.starts_with("insert ") && index >= 0 && index < lines && count() + 1 == lines) {
    insertItem(index, MakeItem(static_cast<std::size_t>(index)));
  } else if (report.starts_with("set ") && index >= 0 && index < count() && count() == lines) {
    // The line changes in place, so the selection is never touched.
    const std::unique_ptr<QListWidgetItem> fresh(MakeItem(static_cast<std::size_t>(index)));
    QListWidgetItem* line = item(index);
    line->setText(fresh->text());
    line->setIcon(fresh->icon());
    line->setToolTip(fresh->toolTip());
  } else if (report.starts_with("remove ") && index >= 0 && index < count() &&
             count() - 1 == lines) {
    delete takeItem(index);
  } else {
    Rebuild();  // "clear", or a list that does not match the model any more
  }
  // The list and the model agree on the selection, also after a line above it came or went.
  const int selected = model_.Selected();
  if (currentRow() != selected) {
    const QSignalBlocker block(this);
    setCurrentRow(selected);
  }
}

void MemberListView::Rebuild() {
  const QSignalBlocker block(this);
  clear();
  for (std::size_t i = 0; i < model_.Count(); ++i) addItem(MakeItem(i));
  setCurrentRow(model_.Selected());
}

bool MemberListView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QListWidget::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QListWidgetItem* line = itemAt(help->pos());
  if (line == nullptr) {
    QToolTip::hideText();
    return true;
  }
  QStringList text;
  if (!line->toolTip().isEmpty()) text << line->toolTip();
  if (details_) {
    const QString details = details_(row(line));
    if (!details.isEmpty()) text << details;
  }
  QToolTip::showText(help->globalPos(), text.join('\n'), viewport());
  return true;
}

void MemberListView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(tr("Text Chat"))->setEnabled(false);
  menu.exec(event->globalPos());
}

}  // namespace corvane
