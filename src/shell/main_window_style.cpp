/*
 * Returns the one Qt style sheet for the main window's panel. Most rules pick widgets by object
 * name (the # selectors), so a widget takes its look only while its objectName equals the name
 * written here; renaming either side drops that styling without any error.
 */
#include "shell/main_window_style.h"

namespace corvane {

// QStringLiteral builds the QString's data at compile time, so each call returns the same text
// without converting the literal at run time.
QString MainWindowStyleSheet() {
  // An object-name rule outranks a type rule, so BtnTalk's gradient, border and padding override
  // the generic QPushButton ones, and its :pressed rule turns the talk key red while held.
  // LMDMMButton1 and LMDMMButton2 lose background and border and differ only in their hover
  // colour; LMDSpeedButton6 and LMDSpeedButton7 keep the generic look with narrower padding.
  return QStringLiteral(R"(
QWidget#F_Main { background: #15181c; }
QLabel { color: #c8ccd0; }
QLabel#Caption { color: #7d858d; font-size: 8pt; font-weight: bold; letter-spacing: 1px; }
QLabel#LB_UserName { color: #e6e9ec; font-weight: bold; }
QLabel#LB_ChannelName { color: #3ddc84; font-weight: bold; font-size: 12pt; }
QLabel#MsgLabel { font-weight: bold; }
QLabel#Lb_Version { color: #6b737b; }
QLabel#WebLabel { color: #6b737b; }
QFrame#Readout { background: #0b0d10; border: 1px solid #2a2f36; border-radius: 6px; }
QFrame#Display { background: #0b0d10; border: 1px solid #2a2f36; border-radius: 4px; }
QListWidget {
  background: #0f1215; color: #e6e9ec; border: 1px solid #2a2f36; border-radius: 4px;
  outline: none; padding: 2px;
}
QListWidget::item { padding: 2px 4px; border-radius: 3px; }
QListWidget::item:selected { background: #24553a; color: #ffffff; }
QPushButton, QToolButton {
  color: #d6dade; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #343a42, stop:1 #262b31);
  border: 1px solid #0b0d10; border-radius: 4px; padding: 4px 10px;
}
QPushButton:hover, QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3e454e, stop:1 #2d3239); }
QPushButton:pressed, QToolButton:pressed { background: #1c2025; padding-top: 5px; }
QToolButton#LMDMMButton1, QToolButton#LMDMMButton2 {
  background: transparent; border: none; color: #8d959d; font-weight: bold; padding: 0px 6px;
}
QToolButton#LMDMMButton1:hover { color: #ff3b30; }
QToolButton#LMDMMButton2:hover { color: #e6e9ec; }
QToolButton#LMDSpeedButton6, QToolButton#LMDSpeedButton7 { padding: 4px 8px; }
QPushButton#BtnTalk {
  color: #ffffff; font-weight: bold; font-size: 11pt; letter-spacing: 4px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a2a2a, stop:1 #341c1c);
  border: 1px solid #5c2b28; border-radius: 8px; padding: 10px 18px;
}
QPushButton#BtnTalk:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5a3030, stop:1 #3f2121); }
QPushButton#BtnTalk:pressed { background: #b3261e; border-color: #ff3b30; }
QMenu { background: #1d2126; color: #d6dade; border: 1px solid #2a2f36; }
QMenu::item:selected { background: #24553a; }
QMenu::item:disabled { color: #5d656d; }
QToolTip { background: #22272d; color: #e6e9ec; border: 1px solid #3a4048; }
)");
}

}  // namespace corvane
