#pragma once

#include <QUrl>
#include <cstdint>
#include <string_view>

namespace corvane {

// The TCP port of corvane-server's flag service that clients look for by default.
inline constexpr std::uint16_t kDefaultFlagPort = 7780;

// The address the flag downloader puts flag paths under. `setting` is the FlagBaseUrl
// setting: an http or https address, used as it is. When it is empty, or not such an
// address, flags come from the flag service beside the rendezvous server the client uses:
// http://<server_host>:7780/.
QUrl FlagBaseUrl(std::string_view setting, std::string_view server_host);

}  // namespace corvane
