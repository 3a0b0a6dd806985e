/*
 * Reads and writes single lines of the settings file: ParseIniLine classifies a line and hands
 * headers and key=value lines to their parsers, while the Format functions build the lines written
 * back; both sides share one escape scheme, with Escape producing it and Unescape reading it, so
 * written text parses back to the same bytes.
 */
#include "platform/store/ini_codec.h"

#include <cstdint>

namespace corvane {
namespace {

constexpr std::string_view kSectionPrefix = "[Software\\";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsBareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Escapes backslash, double quote, control bytes and `also` (one extra byte, or 0).
std::string Escape(std::string_view text, char also) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        continue;
      case '"':
        out += "\\\"";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    // Any other control byte, DEL and the `also` byte become \x and two uppercase hex digits; byte
    // 0x01, for one, is written as \x01.
    if (byte < 0x20 || byte == 0x7F || (also != 0 && c == also)) {
      out += "\\x";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// Reads escaped text from `in` up to (not including) `stop`, or to the end when stop is 0.
// Leaves `in` at the stop byte. Nullopt for a bad escape or a missing stop byte.
std::optional<std::string> Unescape(std::string_view& in, char stop) {
  std::string out;
  while (!in.empty()) {
    const char c = in.front();
    // The stop byte is left in `in` so the caller can check and skip it; an escaped stop byte such
    // as \" never ends the text, because a backslash is consumed together with the byte after it
    // below.
    if (stop != 0 && c == stop) return out;
    in.remove_prefix(1);
    if (c != '\\') {
      out += c;
      continue;
    }
    if (in.empty()) return std::nullopt;
    const char e = in.front();
    in.remove_prefix(1);
    switch (e) {
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        // Both hex digits must be present and valid; either case is accepted, though Escape writes
        // uppercase.
        if (in.size() < 2) return std::nullopt;
        const int high = HexValue(in[0]);
        const int low = HexValue(in[1]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        in.remove_prefix(2);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  // Reaching the end while a stop byte was expected means, for a quoted text, that the closing
  // quote is missing.
  if (stop != 0) return std::nullopt;
  return out;
}

// An IniLine left at its defaults, whose kind is kDamaged.
IniLine Damaged() {
  return IniLine{};
}

IniLine ParseHeader(std::string_view line) {
  // The caller has trimmed the line and seen its leading '[', so it is not empty here.
  if (line.back() != ']') return IniLine{IniLine::Kind::kBadHeader, {}, {}};
  if (!line.starts_with(kSectionPrefix)) return IniLine{IniLine::Kind::kForeign, {}, {}};
  std::string_view inner = line.substr(kSectionPrefix.size());
  inner.remove_suffix(1);
  const auto name = Unescape(inner, 0);
  // A Software header whose name holds a bad escape is treated as foreign rather than damaged.
  if (!name) return IniLine{IniLine::Kind::kForeign, {}, {}};
  return IniLine{IniLine::Kind::kSection, *name, {}};
}

IniLine ParseValue(std::string_view line) {
  std::string key;
  // A key in quotes must be followed, after optional blanks, by '='; a bare key is everything
  // before the first '=', trimmed, so `  Left = 10 ` gives key Left and value 10.
  if (line.front() == '"') {
    const auto quoted = UnquoteText(line);
    if (!quoted) return Damaged();
    key = *quoted;
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '=') return Damaged();
    line.remove_prefix(1);
  } else {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return Damaged();
    key = std::string(TrimBlanks(line.substr(0, eq)));
    if (key.empty()) return Damaged();
    line.remove_prefix(eq + 1);
  }
  line = TrimBlanks(line);
  if (!line.empty() && line.front() == '"') {
    auto text = UnquoteText(line);
    // Nothing but blanks may follow the closing quote of a text value.
    if (!text || !TrimBlanks(line).empty()) return Damaged();
    return IniLine{IniLine::Kind::kValue, std::move(key), std::move(*text)};
  }
  if (const auto integer = ParseDecimal(line)) {
    return IniLine{IniLine::Kind::kValue, std::move(key), *integer};
  }
  return IniLine{IniLine::Kind::kValue, std::move(key), std::string(line)};
}

}  // namespace

std::string QuoteText(std::string_view text) {
  return '"' + Escape(text, 0) + '"';
}

std::optional<std::string> UnquoteText(std::string_view& in) {
  if (in.empty() || in.front() != '"') return std::nullopt;
  std::string_view rest = in.substr(1);
  auto text = Unescape(rest, '"');
  if (!text) return std::nullopt;
  in = rest.substr(1);
  return text;
}

IniLine ParseIniLine(std::string_view line) {
  // Only leading blanks are cut here; a header is trimmed on both sides before ParseHeader, and a
  // value line's trailing blanks are cut around its value.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  if (TrimBlanks(line).empty()) return IniLine{IniLine::Kind::kBlank, {}, {}};
  if (line.front() == ';' || line.front() == '#') return IniLine{IniLine::Kind::kComment, {}, {}};
  if (line.front() == '[') return ParseHeader(TrimBlanks(line));
  return ParseValue(line);
}

std::string FormatSectionLine(std::string_view section) {
  return std::string(kSectionPrefix) + Escape(section, ']') + ']';
}

std::string FormatValueLine(std::string_view key, const StoredValue& value) {
  // An empty key is never bare: it is written as "".
  bool bare = !key.empty();
  for (const char c : key) bare = bare && IsBareKeyChar(c);
  std::string line = bare ? std::string(key) : QuoteText(key);
  line += '=';
  if (const auto* text = std::get_if<std::string>(&value)) {
    line += QuoteText(*text);
  } else {
    line += std::to_string(std::get<std::int32_t>(value));
  }
  return line;
}

}  // namespace corvane
