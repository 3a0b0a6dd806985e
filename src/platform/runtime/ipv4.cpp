/*
 * Converts between dotted IPv4 text and the 32-bit host-order value, whose parts are packed most
 * significant first.
 */
#include "platform/runtime/ipv4.h"

#include <charconv>

namespace corvane {

std::optional<Ipv4> ParseIpv4(std::string_view dotted) {
  std::uint32_t value = 0;
  const char* p = dotted.data();
  const char* const end = dotted.data() + dotted.size();
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (p == end || *p != '.') return std::nullopt;
      ++p;
    }
    // One to three decimal digits: no sign, no blank and no overlong part.
    const char* digits_end = p;
    while (digits_end != end && *digits_end >= '0' && *digits_end <= '9') ++digits_end;
    if (digits_end == p || digits_end - p > 3) return std::nullopt;
    unsigned number = 0;
    // Cannot fail here: the range holds one to three digits, which always fit.
    std::from_chars(p, digits_end, number);
    if (number > 255) return std::nullopt;
    value = (value << 8) | number;
    p = digits_end;
  }
  if (p != end) return std::nullopt;
  return Ipv4{value};
}

std::string FormatIpv4(Ipv4 address) {
  std::string text;
  text.reserve(15);
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (shift != 24) text += '.';
    text += std::to_string((address.value >> shift) & 0xFF);
  }
  return text;
}

}  // namespace corvane
