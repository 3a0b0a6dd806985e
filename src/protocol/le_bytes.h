#pragma once

#include <cstdint>
#include <span>

namespace corvane {

// 32-bit two's complement integers in little-endian byte order, whatever the host's.
// The fixed-extent spans let callers cut fields with subspan<Offset, 4>(), which the
// compiler checks against the record size.

inline std::int32_t ReadInt32Le(std::span<const std::uint8_t, 4> field) {
  const std::uint32_t word = std::uint32_t{field[0]} | std::uint32_t{field[1]} << 8 |
                             std::uint32_t{field[2]} << 16 | std::uint32_t{field[3]} << 24;
  return static_cast<std::int32_t>(word);
}

inline void WriteInt32Le(std::int32_t value, std::span<std::uint8_t, 4> field) {
  const auto word = static_cast<std::uint32_t>(value);
  field[0] = static_cast<std::uint8_t>(word);
  field[1] = static_cast<std::uint8_t>(word >> 8);
  field[2] = static_cast<std::uint8_t>(word >> 16);
  field[3] = static_cast<std::uint8_t>(word >> 24);
}

inline bool ReadFlag(std::uint8_t byte) {
  return byte != 0;
}
inline std::uint8_t FlagByte(bool flag) {
  return flag ? 1 : 0;
}

}  // namespace corvane
