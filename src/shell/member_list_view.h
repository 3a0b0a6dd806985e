#pragma once

#include <QListWidget>
#include <functional>
#include <string_view>

#include "shell/member_list_model.h"

namespace corvane {

// The member list of the main window: one line per peer, at the peer's index in the peer
// table, showing the alias with the line's picture (green dot, red prohibition sign). Follows
// the model's reports one change at a time, so the user's selection stays on its peer while
// others arrive and leave, and tells the model which line is selected.
class MemberListView : public QListWidget {
  Q_OBJECT
 public:
  explicit MemberListView(MemberListModel& model, QWidget* parent = nullptr);

  // A "MemberList" report of the model.
  void Apply(std::string_view report);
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
};

}  // namespace corvane
