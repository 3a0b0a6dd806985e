#pragma once

#include <QString>

namespace corvane {

// The folder of the flag pictures that ship with the server: the installed one beside the
// program (share/corvane/flags), or else the source tree's when the program runs from its
// build tree. Empty when neither exists.
QString ShippedFlagsFolder();

}  // namespace corvane
