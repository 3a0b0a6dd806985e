#pragma once

#include <string>
#include <string_view>

#include "platform/store/environment.h"

namespace corvane {

// The per-user application data folder: $APPDATA when it is set and not empty, else the
// "corvane" folder in the XDG data folder ($XDG_DATA_HOME/corvane, ~/.local/share/corvane).
std::string AppDataFolder(const EnvLookup& env);

// The copy of the user's own profile photo (JPEG content) in the application data folder.
std::string ProfilePhotoFile(std::string_view app_data_folder);

}  // namespace corvane
