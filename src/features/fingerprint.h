#pragma once

#include <string>
#include <string_view>

#include "features/lb_des.h"

namespace corvane {

// A short, one-way fingerprint of a channel key, for members to compare aloud: eight
// upper-case hexadecimal digits in two groups of four ("3F9A 07C2"). It is the start of a
// SHA-256 over a fixed context label and the key bytes with their parity bits set, so keys
// that the cipher treats alike share a fingerprint, and it tells nothing usable about the
// key or the phrase behind it.
std::string KeyFingerprint(const TLbDES::Key& key);

// The fingerprint of the key that `phrase` gives the channel cipher; empty for an empty
// phrase (no key typed yet).
std::string PhraseFingerprint(std::string_view phrase);

}  // namespace corvane
