/*
 * Parses the server's INI-style configuration text line by line into a ServerConfig and stops at
 * the first error. Run splits the text at newlines, counts lines and hands each trimmed line to
 * ParseLine, which skips comments, opens sections and routes each key = value pair to the handler
 * of the open section. A [code NAME] section collects its keys in code_channel_, and FinishCode
 * stores it only when the next section opens or the text ends. Fail keeps only the first message,
 * and the loop stops once one is set. LoadServerConfig reads a whole file and hands it to the same
 * parser.
 */
#include "server/config_file.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/runtime/ipv4.h"

namespace corvane {
namespace {

std::string_view Trim(std::string_view text) {
  // Only space, tab and carriage return are stripped, so CRLF files parse like LF files; an
  // all-blank line becomes empty and is skipped as a comment would be.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12x" and "" fail, and a value out of the type's range fails
  // too (for std::uint16_t, "70000" gives nullopt). Leading whitespace and a '+' sign are not
  // accepted by from_chars.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<bool> ParseState(std::string_view text) {
  // Only the exact texts "1" and "0" count; "true" or "01" are refused.
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

class Parser {
 public:
  ConfigResult Run(std::string_view text) {
    std::size_t start = 0;
    // Using <= gives a text that ends in '\n' one last empty line, and an empty text one empty
    // line; both are skipped.
    while (start <= text.size() && !error_) {
      // find returns npos on the last line, so min turns it into the end of the text.
      const std::size_t end = std::min(text.find('\n', start), text.size());
      ++line_;
      ParseLine(Trim(text.substr(start, end - start)));
      start = end + 1;
    }
    // The final [code] section has no following header to close it, so it is finished here.
    if (!error_) FinishCode();
    if (error_) return *error_;
    return config_;
  }

 private:
  enum class Section { kNone, kServer, kHttp, kLimits, kChannels, kCode };

  void Fail(const std::string& what) {
    // Later failures never overwrite the first message, so the reported line is the first bad one.
    if (!error_) error_ = "line " + std::to_string(line_) + ": " + what;
  }

  void ParseLine(std::string_view line) {
    if (line.empty() || line.front() == '#' || line.front() == ';') return;
    if (line.front() == '[') {
      // "[server" fails here; "[]" passes and then fails as an unknown, empty section name.
      if (line.back() != ']') return Fail("a section header ends with ]");
      OpenSection(Trim(line.substr(1, line.size() - 2)));
      return;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return Fail("expected key = value");
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    switch (section_) {
      case Section::kNone:
        return Fail("key outside a section");
      case Section::kServer:
        return ServerKey(key, value);
      case Section::kHttp:
        return HttpKey(key, value);
      case Section::kLimits:
        return LimitsKey(key, value);
      case Section::kChannels:
        return ChannelsKey(key, value);
      case Section::kCode:
        return CodeKey(key, value);
    }
  }

  void OpenSection(std::string_view name) {
    // A [code] section still open is stored (or rejected) before code_ and code_channel_ are
    // reused for the new section.
    FinishCode();
    if (name == "server") {
      section_ = Section::kServer;
    } else if (name == "http") {
      section_ = Section::kHttp;
    } else if (name == "limits") {
      section_ = Section::kLimits;
    } else if (name == "channels") {
      section_ = Section::kChannels;
    } else if (name == "code" || name.starts_with("code ")) {
      section_ = Section::kCode;
      code_ = std::string(Trim(name.substr(4)));
      code_line_ = line_;
      // Cleared so that keys of an earlier [code] section do not carry over into this one.
      code_channel_ = PrivateChannel{};
      if (code_.empty() || code_.size() > kChannelCodeLength) {
        Fail("a channel code has 1 to 10 characters");
      } else if (config_.private_codes.contains(code_)) {
        Fail("channel code " + code_ + " given twice");
      }
    } else {
      Fail("unknown section [" + std::string(name) + "]");
    }
  }

  // A [code] section is complete when the next section or the end of the file comes.
  void FinishCode() {
    if (section_ != Section::kCode || error_) return;
    // A channel number of 0 is taken to mean that no channel key was accepted for this code.
    if (code_channel_.number == 0) {
      // Points the error at the [code] header rather than at the line that closed the section;
      // parsing stops after this, so the changed line_ does no harm.
      line_ = code_line_;
      return Fail("channel code " + code_ + " has no channel");
    }
    config_.private_codes.emplace(code_, code_channel_);
    // Reset so that a further FinishCode call does nothing until another [code] section opens.
    section_ = Section::kNone;
  }

  std::optional<std::uint16_t> Port(std::string_view value) {
    const auto port = ParseNumber<std::uint16_t>(value);
    // Fails on its own; callers only skip the assignment when nullopt comes back. Port 0 is
    // accepted.
    if (!port) Fail("a port is a number from 0 to 65535");
    return port;
  }

  void ServerKey(std::string_view key, std::string_view value) {
    if (key == "bind") {
      if (!ParseIpv4(value)) return Fail("bind takes a dotted IPv4 address");
      // The text is checked with ParseIpv4 but stored as written.
      config_.bind_address = std::string(value);
    } else if (key == "control_port") {
      if (const auto port = Port(value)) config_.control_port = *port;
    } else if (key == "probe_port") {
      if (const auto port = Port(value)) config_.probe_port = *port;
    } else {
      Fail("unknown key " + std::string(key) + " in [server]");
    }
  }

  void HttpKey(std::string_view key, std::string_view value) {
    if (key == "port") {
      if (const auto port = Port(value)) config_.http_port = *port;
    } else if (key == "flags") {
      // Only emptiness is checked here; the program itself checks that the folder exists before
      // serving.
      if (value.empty()) return Fail("flags names a folder");
      config_.flags_folder = std::string(value);
    } else if (key == "connections") {
      // Read as a double and checked by WholeNumber, so "8" and "8.0" give 8 while "8.5" is
      // refused.
      const auto number = ParseNumber<double>(value);
      if (!number) return Fail("connections is a whole number of at least 1");
      WholeNumber(key, *number, 1, config_.http_connections);
    } else {
      Fail("unknown key " + std::string(key) + " in [http]");
    }
  }

  void LimitsKey(std::string_view key, std::string_view value) {
    // The value is parsed before the key is looked up, so "foo = x" reports "foo takes a number of
    // 0 or more" rather than an unknown key.
    const auto number = ParseNumber<double>(value);
    if (!number || *number < 0) return Fail(std::string(key) + " takes a number of 0 or more");
    if (key == "answers_per_second") {
      config_.answers_per_second = *number;
    } else if (key == "answer_burst") {
      // The bursts must be at least 1, while the rates may be 0.
      if (*number < 1) return Fail("answer_burst is at least 1");
      config_.answer_burst = *number;
    } else if (key == "sends_per_second") {
      config_.sends_per_second = *number;
    } else if (key == "send_burst") {
      if (*number < 1) return Fail("send_burst is at least 1");
      config_.send_burst = *number;
    } else if (key == "new_sends_per_second") {
      config_.new_sends_per_second = *number;
    } else if (key == "new_send_burst") {
      if (*number < 1) return Fail("new_send_burst is at least 1");
      config_.new_send_burst = *number;
    } else if (key == "clients_per_address") {
      WholeNumber(key, *number, 1, config_.clients_per_address);
    } else if (key == "max_clients") {
      WholeNumber(key, *number, 1, config_.max_clients);
    } else if (key == "members_per_channel") {
      WholeNumber(key, *number, 1, config_.members_per_channel);
    } else if (key == "log_lines_per_block") {
      // 0 is allowed here; with LogThrottle, 0 holds back every join and leave line for the
      // minute's summary.
      WholeNumber(key, *number, 0, config_.log_lines_per_block);
    } else {
      Fail("unknown key " + std::string(key) + " in [limits]");
    }
  }

  void WholeNumber(std::string_view key, double number, std::size_t least, std::size_t& target) {
    // The bounds are checked before the cast, and || stops early, so an out-of-range double is
    // never converted. The round trip rejects fractions: 2.5 becomes 2, and 2.0 is not 2.5.
    if (number < static_cast<double>(least) || number > 1e12 ||
        number != static_cast<double>(static_cast<std::size_t>(number))) {
      return Fail(std::string(key) + " is a whole number of at least " + std::to_string(least));
    }
    target = static_cast<std::size_t>(number);
  }

  // Serves both the channel keys and the ends of closed ranges; on failure it has already called
  // Fail.
  std::optional<std::int32_t> PublicNumber(std::string_view text) {
    const auto number = ParseNumber<std::int32_t>(text);
    if (!number || *number < 1 || *number > kPublicChannels) {
      Fail("public channels are numbered 1 to 100, not " + std::string(text));
      return std::nullopt;
    }
    return number;
  }

  void ChannelsKey(std::string_view key, std::string_view value) {
    // "closed" is checked first, because every other key in [channels] must be a channel number.
    if (key == "closed") return ClosedList(value);
    const auto number = PublicNumber(key);
    if (!number) return;
    if (value.size() > kChannelNameLength) return Fail("a channel name has at most 25 characters");
    // Channel 1 is stored at index 0. An empty value stores an empty name.
    config_.public_channels[static_cast<std::size_t>(*number - 1)].name = std::string(value);
  }

  // "closed = 5, 20-30": those public channels may not be selected.
  void ClosedList(std::string_view value) {
    // "5, 20-30" gives item "5", then "20-30", which closes 5 and 20 to 30. A trailing comma ends
    // the loop, but "5,,6" or "5-" hand an empty text to PublicNumber and fail.
    while (!value.empty() && !error_) {
      const auto comma = value.find(',');
      const std::string_view item = Trim(value.substr(0, comma));
      value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
      const auto dash = item.find('-');
      const auto first = PublicNumber(Trim(item.substr(0, dash)));
      const auto last =
          dash == std::string_view::npos ? first : PublicNumber(Trim(item.substr(dash + 1)));
      if (!first || !last) return;
      if (*last < *first) return Fail("a range runs from low to high");
      for (std::int32_t n = *first; n <= *last; ++n) {
        // Overlapping ranges only set the same flag again.
        config_.public_channels[static_cast<std::size_t>(n - 1)].state = false;
      }
    }
  }

  void CodeKey(std::string_view key, std::string_view value) {
    if (key == "channel") {
      const auto number = ParseNumber<std::int32_t>(value);
      // The channel is checked against the private range before it is stored.
      if (!number || *number < kFirstPrivateChannel || *number > kLastChannel) {
        return Fail("a private channel is numbered 101 to 999");
      }
      code_channel_.number = *number;
    } else if (key == "name") {
      if (value.size() > kChannelNameLength) {
        return Fail("a channel name has at most 25 characters");
      }
      // An empty name is allowed.
      code_channel_.name = std::string(value);
    } else if (key == "state") {
      const auto state = ParseState(value);
      if (!state) return Fail("state is 0 or 1");
      code_channel_.state = *state;
    } else {
      Fail("unknown key " + std::string(key) + " in [code " + code_ + "]");
    }
  }

  // Starts at the defaults of ServerConfig, which keys then overwrite one by one.
  ServerConfig config_;
  std::optional<std::string> error_;
  // The 1-based number of the line being parsed.
  std::size_t line_ = 0;
  Section section_ = Section::kNone;
  // The code, header line and channel of the open [code] section.
  std::string code_;
  std::size_t code_line_ = 0;
  PrivateChannel code_channel_;
};

}  // namespace

ConfigResult ParseServerConfig(std::string_view text) {
  // A new Parser for each call, so no state passes between parses.
  return Parser().Run(text);
}

ConfigResult LoadServerConfig(const std::string& path) {
  // Binary mode keeps any '\r' in the text for Trim to strip, so a file parses exactly as its text
  // would.
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  std::ostringstream text;
  text << in.rdbuf();
  // Only a stream error counts; an empty file parses to the default configuration.
  if (in.bad()) return "cannot read " + path;
  return ParseServerConfig(text.str());
}

}  // namespace corvane
