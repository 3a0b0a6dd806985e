#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The settings section of an executable: its file name without the folder, cut before the
// first ".EXE" found regardless of case; a name without ".EXE" is used whole. The letters keep
// their case, so Client.exe gives "Client" and client.EXE.bak gives "client".
std::string SettingsSection(std::string_view executable_path);

}  // namespace corvane
