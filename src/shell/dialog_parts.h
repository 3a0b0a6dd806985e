#pragma once

#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace corvane {

// A label showing `html` whose links open in the user's web browser.
QLabel* MakeLinkLabel(const QString& html, QWidget* parent);
// The dialog's "Close" button: its default button, accepting the dialog.
QPushButton* MakeCloseButton(QDialog& dialog);

}  // namespace corvane
