/*
 * Turns an executable path into its settings section name: the part after the last '/', cut at the
 * first ".EXE" in any letter case.
 */
#include "shell/settings_section.h"

#include <algorithm>

namespace corvane {

std::string SettingsSection(std::string_view executable_path) {
  const auto slash = executable_path.rfind('/');
  std::string name(slash == std::string_view::npos ? executable_path
                                                   : executable_path.substr(slash + 1));
  std::string upper = name;
  // Only the upper-cased copy is searched, so ".exe" or ".Exe" match while name keeps its letters;
  // only ASCII a to z change.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  const auto exe = upper.find(".EXE");
  if (exe != std::string::npos) name.resize(exe);
  return name;
}

}  // namespace corvane
