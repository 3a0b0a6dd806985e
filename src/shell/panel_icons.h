#pragma once

#include <QIcon>

namespace corvane {

// The small pictures of the main window, drawn at run time so they are crisp at any scale:
// the lock of an enciphered channel, and the member list's green dot (keys match) and red
// prohibition sign (keys differ).
QIcon LockIcon();
QIcon GreenDotIcon();
QIcon ProhibitedIcon();

}  // namespace corvane
