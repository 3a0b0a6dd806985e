#pragma once

#include <random>
#include <string>

namespace corvane {

inline constexpr std::size_t kClientIdLength = 12;

// Twelve decimal digits, each 0 to 8, drawn from `random`.
template <std::uniform_random_bit_generator Random>
std::string MakeClientID(Random& random) {
  std::uniform_int_distribution<int> digit(0, 8);
  std::string id;
  for (std::size_t i = 0; i < kClientIdLength; ++i) id += static_cast<char>('0' + digit(random));
  return id;
}

// The ClientID of one run, drawn from the system's random source, so that clients started
// at the same moment (several in one process, or on several machines) differ.
std::string MakeClientID();

}  // namespace corvane
