#include "session/firewall_warning.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/centre_on_screen.h"
#include "shell/dialog_parts.h"

namespace corvane {

TF_Symmetric::TF_Symmetric(std::function<void(bool dont_show_again)> on_close, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      on_close_(std::move(on_close)),
      check_box_(new QCheckBox(QStringLiteral("Don't show this message again."), this)) {
  setWindowTitle(QStringLiteral("Firewall warning"));

  auto* icon = new QLabel(this);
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
  text->setFixedWidth(340);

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
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TF_Symmetric::done(int result) {
  // Every way of closing (the button, Escape, the desktop) ends here; report only the close
  // of a dialog that was open.
  const bool was_open = isVisible();
  QDialog::done(result);
  if (was_open && on_close_) on_close_(check_box_->isChecked());
}

void TF_Symmetric::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) CentreOnScreen(*this);
}

}  // namespace corvane
