/*
 * Tests how 16-bit samples become drawing points. TracePoints spreads N points across a rectangle
 * and takes sample trunc(i * n / N) for point i. It rounds x ties to even and places y at the
 * midline plus the sample scaled to half the height; the vertical orientation swaps the axes.
 * OscilloscopeTrace::Traces applies this to one or both channels according to the layout, within a
 * given width and height.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/audio_errors.h"
#include "audio/oscilloscope_trace.h"

namespace corvane {
namespace {

using O = TOscilloscopeOrientation;

TEST(OscilloscopeTrace, SpansTheWholeWidthWhateverTheSampleCount) {
  OscilloscopeTrace scope;
  scope.SetLayout(TOscilloscopeLayout::olLeftChannel);
  scope.SetNumberOfPoints(300);
  for (std::size_t n : {1u, 640u, 1393u}) {
    const std::vector<std::int16_t> samples(n, 0);
    // At 97 by 21 a silent trace lies on row 10 and runs from x 0 to x 96, whatever the sample
    // count.
    const auto traces = scope.Traces(samples, samples, 97, 21);
    ASSERT_EQ(traces.size(), 1u);
    const auto& points = traces[0].points;
    ASSERT_EQ(points.size(), 300u);
    EXPECT_EQ(points.front(), (TracePoint{0, 10}));
    EXPECT_EQ(points.back().x, 96);
    // The x values never decrease from one point to the next.
    for (std::size_t i = 1; i < points.size(); ++i) EXPECT_LE(points[i - 1].x, points[i].x);
  }
}

TEST(OscilloscopeTrace, PointsTakeTruncatedSampleIndicesAndRoundTiesToEven) {
  // 10 steps over 5 pixels: x = i / 2, so every odd point is a tie.
  std::vector<std::int16_t> samples(22);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i);
  // Here x = i * 5 / 10: i = 5 gives 2.5, which rounds to 2; i = 7 gives 3.5, which rounds to 4.
  const auto points = TracePoints(samples, 11, {0, 0, 5, 32}, O::ooHorizontal);
  std::vector<int> xs;
  for (const TracePoint& p : points) xs.push_back(p.x);
  EXPECT_EQ(xs, (std::vector<int>{0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 5}));

  // Half height 16: y = 16 + sample / 2048, with ties at odd multiples of 1024.
  struct Case {
    std::int16_t sample;
    int y;
  };
  // For example 3072 gives 16 + 1.5 = 17.5, which rounds to 18, while 1025 lies just past the tie
  // and gives 17.
  for (const Case& c : {Case{0, 16}, Case{1024, 16}, Case{3072, 18}, Case{-1024, 16},
                        Case{-3072, 14}, Case{32767, 32}, Case{-32768, 0}, Case{1025, 17}}) {
    const std::vector<std::int16_t> one(1, c.sample);
    EXPECT_EQ(TracePoints(one, 10, {0, 0, 9, 32}, O::ooHorizontal)[0].y, c.y) << c.sample;
  }

  // Sample index trunc(i * n / N): with 640 samples and 300 points the last one is 637.
  std::vector<std::int16_t> ramp(640);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i * 32);
  // The height of 4096 gives a half height of 2048 and a scale of 1/16; the last index is
  // trunc(299 * 640 / 300) = 637, whose sample 20384 adds 1274.
  const auto last = TracePoints(ramp, 300, {0, 0, 96, 32768 / 16 * 2}, O::ooHorizontal).back();
  EXPECT_EQ(last.y, 2048 + 637 * 32 / 16);
}

TEST(OscilloscopeTrace, VerticalSwapsTheAxes) {
  const std::vector<std::int16_t> samples = {16384, 16384};
  // Vertically, sample 16384 shifts x by half of 10 to 25, while y spans the rectangle's rows 20
  // to 29.
  const auto points = TracePoints(samples, 10, {10, 20, 30, 29}, O::ooVertical);
  EXPECT_EQ(points.front(), (TracePoint{25, 20}));  // midline x 20, half width 10
  EXPECT_EQ(points.back(), (TracePoint{25, 29}));
}

TEST(OscilloscopeTrace, LayoutPutsEachChannelInItsPlace) {
  struct Expected {
    TraceChannel channel;
    int min_x, max_x, min_y, max_y;
  };
  struct Case {
    TOscilloscopeLayout layout;
    std::vector<Expected> traces;
  };
  using L = TOscilloscopeLayout;
  const TraceChannel kL = TraceChannel::kLeft;
  const TraceChannel kR = TraceChannel::kRight;
  // Width 100 and height 41: side by side splits the columns at 50, and overlay and single-channel
  // layouts use the whole area.
  const Case cases[] = {
      {L::olLeftRight, {{kL, 0, 49, 0, 40}, {kR, 50, 99, 0, 40}}},
      {L::olTopBottom, {{kL, 0, 99, 0, 18}, {kR, 0, 99, 20, 40}}},  // rows 0-19 and 20-40
      {L::olLeftChannel, {{kL, 0, 99, 0, 40}}},
      {L::olRightChannel, {{kR, 0, 99, 0, 40}}},
      {L::olOverlay, {{kL, 0, 99, 0, 40}, {kR, 0, 99, 0, 40}}},
  };
  // Full-scale square waves reach both edges of their rectangle.
  std::vector<std::int16_t> left(200), right(200);
  for (std::size_t i = 0; i < left.size(); ++i) {
    // Alternating full-scale values, opposite for the two channels, so each trace reaches both
    // extremes of its area.
    left[i] = i % 2 ? 32767 : -32768;
    right[i] = i % 2 ? -32768 : 32767;
  }
  for (const Case& c : cases) {
    OscilloscopeTrace scope;
    scope.SetLayout(c.layout);
    const auto traces = scope.Traces(left, right, 100, 41);
    ASSERT_EQ(traces.size(), c.traces.size());
    for (std::size_t t = 0; t < traces.size(); ++t) {
      const Expected& e = c.traces[t];
      EXPECT_EQ(traces[t].channel, e.channel);
      // Sentinels beyond any coordinate that the 100 by 41 area can give.
      int min_x = 1 << 30, max_x = -1, min_y = 1 << 30, max_y = -1;
      for (const TracePoint& p : traces[t].points) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
      }
      EXPECT_EQ(min_x, e.min_x);
      EXPECT_EQ(max_x, e.max_x);
      EXPECT_EQ(min_y, e.min_y);
      EXPECT_EQ(max_y, e.max_y);
    }
  }
}

TEST(OscilloscopeTrace, NumberOfPointsHasAFloorOfTen) {
  OscilloscopeTrace scope;
  // Defaults: 200 points and the top-bottom layout.
  EXPECT_EQ(scope.NumberOfPoints(), 200);
  EXPECT_EQ(scope.Layout(), TOscilloscopeLayout::olTopBottom);
  scope.SetNumberOfPoints(10);
  try {
    // Nine is refused and the count stays at 10.
    scope.SetNumberOfPoints(9);
    FAIL();
  } catch (const EOscilloscopeError& e) {
    EXPECT_STREQ(e.what(), "Invalid number of points.");
  }
  EXPECT_EQ(scope.NumberOfPoints(), 10);
  // With no samples, Traces returns no trace at all.
  EXPECT_TRUE(scope.Traces({}, {}, 97, 21).empty()) << "no samples, nothing to draw";
}

}  // namespace
}  // namespace corvane
