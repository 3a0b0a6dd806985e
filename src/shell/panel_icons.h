#pragma once

#include <QIcon>

#include "session/peer_path.h"

namespace corvane {

// The small pictures of the main window, drawn at run time so they are crisp at any scale:
// the lock of an enciphered channel, and the member list's green dot (keys match) and red
// prohibition sign (keys differ).
QIcon LockIcon();
QIcon GreenDotIcon();
QIcon ProhibitedIcon();
// The member list's path mark: two arrows (green: both ways; a lower bar: on the LAN), one
// yellow arrow out and a dim one back (one way), a red cross (no path), grey dots (waiting).
QIcon PathIcon(PathState state);

}  // namespace corvane
