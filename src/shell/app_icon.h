#pragma once

#include <QIcon>

namespace corvane {

// The application's icon, for the windows and the tray: the mark rendered at 16, 32, 48,
// 64, 128 and 256 pixels from the program's resources, so no SVG support is needed.
QIcon AppIcon();

}  // namespace corvane
