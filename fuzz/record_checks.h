#pragma once

#include <cstdint>
#include <span>

namespace corvane::fuzz {

// Each takes arbitrary bytes as one received datagram (or text) and aborts on a broken
// invariant; memory errors are left to the sanitizers.
void FuzzControlReaders(std::span<const std::uint8_t> bytes);
void FuzzPeerReaders(std::span<const std::uint8_t> bytes);
void FuzzProfileReader(std::span<const std::uint8_t> bytes);
void FuzzDecipherText(std::span<const std::uint8_t> bytes);

}  // namespace corvane::fuzz
