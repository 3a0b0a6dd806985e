#pragma once

#include <map>
#include <string>

#include "platform/store/environment.h"

namespace corvane {

// An environment holding exactly the given variables.
inline EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace corvane
