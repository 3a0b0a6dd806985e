#pragma once

class QWidget;

namespace corvane {

// Moves a window so that its frame sits in the middle of the available area of the screen it
// is on (or the primary screen).
void CentreOnScreen(QWidget& window);

}  // namespace corvane
