#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane::fuzz {

using Input = std::vector<std::uint8_t>;

// Valid inputs for one fuzz target, made by the record builders (enciphered ones under the
// target's key): control records for fuzz_control, peer records for fuzz_peer, profile
// datagrams for fuzz_profile, cipher texts and check phrases for fuzz_decipher_text. Empty
// for a name that is not a target.
std::vector<Input> SeedCorpus(std::string_view target);

// The records of every kind, 208-byte and profile: what the standalone driver mutates.
std::vector<Input> SeedRecords();

}  // namespace corvane::fuzz
