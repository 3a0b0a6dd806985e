/*
 * Resolves the per-user XDG base folders through a lookup that can be swapped out, falling back to
 * the home folder when a variable is unset, empty or relative.
 */
#include "platform/store/environment.h"

#include <QDir>
#include <cstdlib>

namespace corvane {
namespace {

std::string XdgBaseFolder(const EnvLookup& env, const std::string& variable,
                          const std::string& below_home) {
  // Relative values are not valid base folders and are ignored, as the XDG rules say.
  if (const auto value = env(variable); value && !value->empty() && value->front() == '/') {
    return *value;
  }
  // An unset or empty HOME falls back to Qt's home path; trailing slashes are stripped, so
  // HOME=/home/u/ gives /home/u/.config and HOME=/ gives /.config.
  auto home = env("HOME");
  if (!home || home->empty()) home = QDir::homePath().toStdString();
  while (!home->empty() && home->back() == '/') home->pop_back();
  return *home + "/" + below_home;
}

}  // namespace

EnvLookup ProcessEnvironment() {
  // Reads the variable at each call, so later changes to the process environment are seen.
  return [](const std::string& name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
  };
}

std::string XdgConfigHome(const EnvLookup& env) {
  return XdgBaseFolder(env, "XDG_CONFIG_HOME", ".config");
}

std::string XdgDataHome(const EnvLookup& env) {
  return XdgBaseFolder(env, "XDG_DATA_HOME", ".local/share");
}

}  // namespace corvane
