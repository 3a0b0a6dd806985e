#pragma once

#include <QColor>

class QApplication;

namespace corvane {

// The program's look: the Fusion style with a dark palette, so that every dialog matches the
// main window's panel, and the named colours the widgets paint with.
void ApplyTheme(QApplication& app);

namespace theme {
QColor Panel();      // the main window's near-black panel
QColor Text();       // panel captions and ordinary text
QColor Readout();    // seven-segment readouts and level traces
QColor LedRed();     // Talk, VOX, Mute, Config, TX and radio lights
QColor LedYellow();  // the receive light
QColor LedGreen();   // private channel lights and "ready" marks
QColor Lime();       // a fresh status message
QColor Silver();     // a status message older than ten seconds
}  // namespace theme

}  // namespace corvane
