#pragma once

#include <functional>
#include <optional>
#include <string>

namespace corvane {

// Looks up one environment variable: its value, or nullopt when it is not set. Code that
// depends on the environment takes one of these, so tests can set and unset variables
// without touching the process environment.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The environment of this process.
EnvLookup ProcessEnvironment();

// The per-user base folders of the XDG base directory rules: $XDG_CONFIG_HOME or
// $XDG_DATA_HOME when set to an absolute path, else $HOME/.config or $HOME/.local/share.
std::string XdgConfigHome(const EnvLookup& env);
std::string XdgDataHome(const EnvLookup& env);

}  // namespace corvane
