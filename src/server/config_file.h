#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "server/server_config.h"

namespace corvane {

// Reads the server's configuration file: INI style, sections [server], [limits], [channels]
// and one [code CODE] per private channel code (the format is in the README).
// Values not given keep the defaults of ServerConfig. The result is the configuration, or
// the first error as "line N: what is wrong".
using ConfigResult = std::variant<ServerConfig, std::string>;
ConfigResult ParseServerConfig(std::string_view text);

// Reads and parses a file; an unreadable file is an error as well.
ConfigResult LoadServerConfig(const std::string& path);

}  // namespace corvane
