#pragma once

#include <QString>

namespace corvane {

// The look of the main window's panel: a near-black front panel, light grey captions, green
// readouts, buttons like the keys of a small transceiver, the big talk key.
QString MainWindowStyleSheet();

}  // namespace corvane
