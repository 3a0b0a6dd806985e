#include "server/log_sink.h"

#include <chrono>
#include <ctime>
#include <ostream>

namespace corvane {

void StreamLogSink::Line(std::string_view text) {
  // The stamp has whole seconds only.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  // Returns 0 when the text does not fit; the 20-character stamp fits in 32 bytes.
  const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  out_.write(stamp, static_cast<std::streamsize>(length));
  out_ << ' ' << text << std::endl;
}

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The quote and backslash are escaped as well, so "a\"b" followed by a newline becomes
    // a\x22b\x0a.
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace corvane
