#include "protocol/check_phrase.h"

#include <stdexcept>

namespace corvane {

ShortString<15> MakeCheckPhrase(bool encrypted, const TLbDES& cipher) {
  if (!encrypted) return ShortString<15>(kCheckText);
  return ShortString<15>(cipher.EncipherText(kCheckText));
}

TCheckVerdict VerifyCheckPhrase(const ShortString<15>& phrase, const TLbDES& cipher) {
  try {
    return cipher.DecipherText(phrase.view()) == kCheckText ? TCheckVerdict::kMatch
                                                            : TCheckVerdict::kMismatch;
  } catch (const std::runtime_error&) {
    // Base64 errors and ECipherException (too few cipher bytes) both land here.
    return TCheckVerdict::kUndecodable;
  }
}

}  // namespace corvane
