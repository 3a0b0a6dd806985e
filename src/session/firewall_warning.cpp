/*
 * Builds the fixed-size warning dialog for a port probe that got no answer, and reports how it was
 * closed. The constructor stacks a warning icon, the explanation, a legend of the member list's
 * path marks, a help link row and the check box beside the icon, with the close button below.
 * done() hands the box's state to the on_close callback, and showEvent centres the dialog whenever
 * the program shows it.
 */
#include "session/firewall_warning.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/centre_on_screen.h"
#include "shell/dialog_parts.h"
#include "shell/panel_icons.h"

namespace corvane {
namespace {

// What the marks beside the members mean: the same pictures the member list draws.
QGridLayout* MakeMarkLegend(QWidget* parent) {
  // Each Row pairs a PathState with its legend text; the array order is the order of the grid
  // rows.
  struct Row {
    PathState state;
    const char* text;
  };
  static constexpr Row kRows[] = {
      {PathState::Direct, "Direct: the member's datagrams reach you from its public address."},
      {PathState::Lan, "LAN: they reach you from its own address, behind the same router as you."},
      {PathState::OneWay,
       "One way: you send to the member, but nothing comes back. If the member sees you as "
       "direct, your firewall or router drops what it sends you."},
      {PathState::None,
       "No path: nothing heard and no longer announced; the member leaves the list soon."},
      {PathState::Waiting, "Waiting: just listed, nothing heard from it yet."},
  };
  auto* legend = new QGridLayout;
  legend->setHorizontalSpacing(8);
  legend->setVerticalSpacing(4);
  for (int i = 0; i < static_cast<int>(std::size(kRows)); ++i) {
    auto* mark = new QLabel(parent);
    mark->setPixmap(PathIcon(kRows[i].state).pixmap(16, 16));
    auto* text = new QLabel(QString::fromUtf8(kRows[i].text), parent);
    text->setWordWrap(true);
    text->setFixedWidth(316);  // with the mark, as wide as the text above
    // AlignTop keeps the mark level with the first line when its text wraps onto several.
    legend->addWidget(mark, i, 0, Qt::AlignTop);
    legend->addWidget(text, i, 1);
  }
  // Only the text column stretches, so extra width never moves a mark away from its text.
  legend->setColumnStretch(1, 1);
  return legend;
}

}  // namespace

// CustomizeWindowHint with only WindowTitleHint leaves the title bar without its buttons, and the
// fixed-size hint stops resizing on Windows. The check box is parented to the dialog, which
// deletes it.
TF_Symmetric::TF_Symmetric(std::function<void(bool dont_show_again)> on_close, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      on_close_(std::move(on_close)),
      check_box_(new QCheckBox(QStringLiteral("Don't show this message again."), this)) {
  setWindowTitle(QStringLiteral("Firewall warning"));

  auto* icon = new QLabel(this);
  // The icon is taken at the style's message-box size, so it matches the platform's own warning
  // boxes.
  const int icon_size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()
                      ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this)
                      .pixmap(icon_size, icon_size));
  icon->setAlignment(Qt::AlignTop);

  auto* heading = new QLabel(QStringLiteral("<b>No answer from the server's port probe</b>"), this);
  auto* text = new QLabel(
      QStringLiteral(
          "Corvane asked the server which port your router gives it, and no answer came back. "
          "A firewall or router on the way is most likely blocking UDP, so other users cannot "
          "reach you and you will not be listed on your channel.<br><br>"
          "Allow Corvane to send and receive UDP, and let answers from the server (ports 7732 "
          "and 7733) and from other users back in. On a router, enabling UPnP or forwarding "
          "UDP to this computer usually helps."),
      this);
  text->setWordWrap(true);
  // A fixed width gives each wrapped label a definite height for the fixed-size layout.
  text->setFixedWidth(340);

  auto* marks = new QLabel(
      QStringLiteral("Once you are on a channel, the mark beside each member in the list tells "
                     "how Corvane hears that member (hold the mouse over a member to see since "
                     "when):"),
      this);
  marks->setWordWrap(true);
  marks->setFixedWidth(340);

  auto* help = new QLabel(QStringLiteral("Click here for help >>"), this);
  auto* link = MakeLinkLabel(QStringLiteral("<a href=\"%1\">HELP</a>").arg(kHelpAddress), this);
  auto* close = MakeCloseButton(*this);

  auto* help_row = new QHBoxLayout;
  help_row->addWidget(help);
  help_row->addWidget(link);
  help_row->addStretch();

  auto* body = new QVBoxLayout;
  body->setSpacing(8);
  body->addWidget(heading);
  body->addWidget(text);
  body->addWidget(marks);
  // The legend's labels are parented to this dialog; addLayout makes the grid a child of body.
  body->addLayout(MakeMarkLegend(this));
  body->addLayout(help_row);
  body->addSpacing(4);
  body->addWidget(check_box_);

  auto* top = new QHBoxLayout;
  top->setSpacing(14);
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(body);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 14);
  layout->addLayout(top);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TF_Symmetric::done(int result) {
  // Every way of closing (the button, Escape, the desktop) ends here; report only the close
  // of a dialog that was open.
  const bool was_open = isVisible();
  // isVisible must be read before QDialog::done hides the dialog; a second done() on a hidden
  // dialog then reports nothing.
  QDialog::done(result);
  if (was_open && on_close_) on_close_(check_box_->isChecked());
}

void TF_Symmetric::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as a restore after minimising; only
  // a show the program asks for recentres, so a dialog the user moved stays put.
  if (!event->spontaneous()) CentreOnScreen(*this);
}

}  // namespace corvane
