#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace corvane::test_support {

// True on the CI machine (CI=true): there the real tier must run, so whatever keeps a real
// test from running is a failure, not a skip.
inline bool RealTierRequired() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace corvane::test_support

// In a real test body or SetUp, when something the test needs is missing: fails the test
// in CI, skips it elsewhere; either way the output says why.
#define CORVANE_REAL_TIER_UNAVAILABLE(why)                                       \
  do {                                                                           \
    if (::corvane::test_support::RealTierRequired()) {                           \
      GTEST_FAIL() << "cannot run, and CI=true requires the real tier: " << why; \
    } else {                                                                     \
      GTEST_SKIP() << why;                                                       \
    }                                                                            \
  } while (false)
