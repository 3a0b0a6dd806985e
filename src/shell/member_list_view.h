#pragma once

#include <QListWidget>
#include <functional>
#include <string_view>

#include "shell/member_list_model.h"

namespace corvane {

// The member list of the main window: one line per peer, at the peer's index in the peer
// table, showing the alias with the line's picture (green dot, red prohibition sign) and, at
// the right, the mark of the path to the peer (direct, LAN, one way, none). Follows
// the model's reports one change at a time, so the user's selection stays on its peer while
// others arrive and leave, and tells the model which line is selected.
class MemberListView : public QListWidget {
  Q_OBJECT
 public:
  explicit MemberListView(MemberListModel& model, QWidget* parent = nullptr);

  // A "MemberList" report of the model.
  void Apply(std::string_view report);
  // A "MemberPath" report of the model.
  void ApplyPath(std::string_view report);
  // How the time a path state began is written in the tooltip (default: the time of day).
  void SetClock(std::function<QString(Millis since)> clock) { clock_ = std::move(clock); }
  // The tooltip of a line: the meaning of its picture, its path and the details.
  QString ToolTipFor(int row) const;
  // What the tooltip of a line says beyond its picture's meaning, asked when it is shown.
  void SetDetails(std::function<QString(int line)> details) { details_ = std::move(details); }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  QListWidgetItem* MakeItem(std::size_t index) const;
  void Rebuild();

  MemberListModel& model_;
  std::function<QString(int)> details_;
  std::function<QString(Millis)> clock_;
};

}  // namespace corvane
