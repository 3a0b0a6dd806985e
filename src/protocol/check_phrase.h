#pragma once

#include <string_view>

#include "features/lb_des.h"
#include "protocol/short_string.h"

namespace corvane {

// The text by which a dgAlive tells whether sender and receiver share the channel key.
inline constexpr std::string_view kCheckText = "ENCTEST";

// "ENCTEST" itself on a plain channel; on an enciphered one, its cipher text form under
// the channel cipher, cut to the field's 15 characters.
ShortString<15> MakeCheckPhrase(bool encrypted, const TLbDES& cipher);

enum class TCheckVerdict {
  kMatch,        // deciphers to "ENCTEST": same key
  kMismatch,     // deciphers to something else: another key
  kUndecodable,  // not a cipher text at all (bad Base64 or too short); not a match either
};

// Checks an enciphered check phrase against the receiver's key. A caller that needs a
// yes/no treats everything but kMatch as "does not match"; the peer table keeps the two
// failures apart (an undecodable phrase leaves the peer's mark as it was).
TCheckVerdict VerifyCheckPhrase(const ShortString<15>& phrase, const TLbDES& cipher);

}  // namespace corvane
