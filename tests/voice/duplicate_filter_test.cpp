// Network copies of a peer's voice datagrams told from new voice.
#include "voice/duplicate_filter.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

// Builds a payload of `size` bytes, each fill + 7 * i wrapped to a byte. The same fill and size
// always give the same bytes, and another fill gives other bytes: fill 1 starts 1, 8, 15, while
// fill 2 starts 2, 9, 16.
std::vector<std::uint8_t> Gsm(std::uint8_t fill, std::size_t size = 130) {
  std::vector<std::uint8_t> gsm(size);
  for (std::size_t i = 0; i < size; ++i) gsm[i] = static_cast<std::uint8_t>(fill + 7 * i);
  return gsm;
}

TEST(DuplicateFilter, OnlyTheSameBytesWithinAThirdOfABufferAreACopy) {
  struct Arrival {
    std::uint8_t fill;
    Millis at;
    bool copy;
    std::size_t size = 130;
  };
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
  };
  // Times count from the first arrival. In the second case 90 ms is only 2 ms after the 88 ms
  // arrival, so it counts as a copy. In the third, the last 1 follows 2, 3, 4 and 5, which makes
  // four newer datagrams.
  const Case cases[] = {
      {"a copy at once and one just inside the window",
       {{1, 0ms, false}, {1, 0ms, true}, {1, 9ms, true}, {1, 10ms, false}}},
      {"the same bytes a buffer later, give or take some jitter: silence at its own pace",
       {{0, 0ms, false}, {0, 29ms, false}, {0, 50ms, false}, {0, 88ms, false}, {0, 90ms, true}}},
      {"a copy overtaken by three newer datagrams, then by four",
       {{1, 0ms, false},
        {2, 1ms, false},
        {3, 2ms, false},
        {4, 3ms, false},
        {1, 4ms, true},
        {5, 5ms, false},
        {1, 6ms, false},
        {2, 7ms, false}}},
      {"another length of the same bytes", {{1, 0ms, false}, {1, 1ms, false, 65}}},
      {"nothing is remembered of an empty payload", {{1, 0ms, false, 0}, {1, 1ms, false, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new filter for each case, so nothing one case sends is remembered in the next.
    DuplicateFilter filter;
    for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
      const Arrival& a = c.arrivals[i];
      // The payload is built again for every arrival, so a copy is judged by equal bytes, not by
      // the same buffer.
      EXPECT_EQ(filter.IsCopy(Gsm(a.fill, a.size), a.at), a.copy) << "arrival " << i;
    }
  }
}

}  // namespace
}  // namespace corvane
