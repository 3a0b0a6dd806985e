#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace corvane {

// What a ShortString can be filled from and compared with: literals, std::string,
// std::string_view.
template <class Text>
concept TextLike = std::convertible_to<const Text&, std::string_view>;

// A text of at most N 8-bit characters, as records and datagrams carry it. Longer text is
// cut to its first N characters wherever it is copied in. On the wire it takes N + 1 bytes:
// a length byte, then room for N characters.
template <std::size_t N>
class ShortString {
  static_assert(N > 0 && N < 256);

 public:
  static constexpr std::size_t kCapacity = N;
  static constexpr std::size_t kWireSize = N + 1;

  // Anything that reads as a string_view (literals, std::string) converts implicitly, so
  // records can be filled as `d.UserName = "alice"` or `{.UserName = name}`.
  template <TextLike Text>
  ShortString(const Text& text) {  // NOLINT: implicit by design
    assign(text);
  }
  ShortString() = default;
  template <TextLike Text>
  ShortString& operator=(const Text& text) {
    assign(text);
    return *this;
  }

  void assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::memcpy(chars_.data(), text.data(), length_);
  }

  std::string_view view() const { return {chars_.data(), length_}; }
  std::string str() const { return std::string(view()); }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.view() == b.view();
  }
  template <TextLike Text>
  friend bool operator==(const ShortString& a, const Text& b) {
    return a.view() == std::string_view(b);
  }

  // Writes the wire form: the length byte, the characters, zeros up to the field's end.
  void WriteTo(std::span<std::uint8_t, kWireSize> field) const {
    field[0] = length_;
    std::memcpy(field.data() + 1, chars_.data(), length_);
    std::fill(field.begin() + 1 + length_, field.end(), std::uint8_t{0});
  }

  // Reads the wire form; a length byte above N is clipped to N. Nothing outside the
  // field is read.
  static ShortString ReadFrom(std::span<const std::uint8_t, kWireSize> field) {
    ShortString s;
    s.length_ = static_cast<std::uint8_t>(std::min<std::size_t>(field[0], N));
    std::memcpy(s.chars_.data(), field.data() + 1, s.length_);
    return s;
  }

 private:
  std::uint8_t length_ = 0;
  std::array<char, N> chars_{};
};

}  // namespace corvane
