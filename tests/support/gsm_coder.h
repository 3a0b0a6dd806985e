#pragma once

// A libgsm coder state of its own, for the tests and benchmarks that check or measure the
// converter against the codec library used directly.
#include <gsm.h>

#include <memory>

namespace corvane::test_support {

using GsmCoder = std::unique_ptr<gsm_state, decltype(&gsm_destroy)>;

// A coder for 65-byte blocks of two frames (the voice wire format).
inline GsmCoder Wav49Coder() {
  GsmCoder g(gsm_create(), &gsm_destroy);
  int one = 1;
  gsm_option(g.get(), GSM_OPT_WAV49, &one);
  return g;
}

}  // namespace corvane::test_support
