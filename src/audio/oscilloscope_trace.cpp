/*
 * Turns sample spans into pixel polylines for an oscilloscope using integer arithmetic only.
 * TracePoints picks evenly spaced samples and places each one linearly along the time axis, offset
 * across it in proportion to the half extent. OscilloscopeTrace keeps the layout, point count and
 * orientation, and Traces splits the widget area by layout and calls TracePoints once for each
 * visible channel.
 */
#include "audio/oscilloscope_trace.h"

#include "audio/audio_errors.h"

namespace corvane {
namespace {

// num / den rounded to the nearest integer, ties to the even one; den > 0.
std::int64_t RoundHalfEven(std::int64_t num, std::int64_t den) {
  std::int64_t q = num / den;
  std::int64_t r = num % den;
  // Division truncates toward zero, so a negative remainder is moved into [0, den) by lowering the
  // quotient. For -7/2, q -3 and r -1 become q -4 and r 1, and the tie then stays on the even -4.
  if (r < 0) {
    --q;
    r += den;
  }
  if (2 * r > den || (2 * r == den && q % 2 != 0)) ++q;
  return q;
}

}  // namespace

std::vector<TracePoint> TracePoints(std::span<const std::int16_t> samples, int points,
                                    TraceRect rect, TOscilloscopeOrientation orientation) {
  const bool horizontal = orientation == TOscilloscopeOrientation::ooHorizontal;
  // Along the time axis, and across it.
  const std::int64_t start = horizontal ? rect.left : rect.top;
  const std::int64_t length = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
  const std::int64_t half = (horizontal ? rect.bottom - rect.top : rect.right - rect.left) / 2;
  const std::int64_t midline = (horizontal ? rect.top : rect.left) + half;
  const auto n = static_cast<std::int64_t>(samples.size());
  const std::int64_t steps = points - 1;

  std::vector<TracePoint> out;
  out.reserve(static_cast<std::size_t>(points));
  for (std::int64_t i = 0; i < points; ++i) {
    const std::int16_t sample = samples[static_cast<std::size_t>(i * n / points)];
    // Point i sits at start + i·length/steps, computed over a single denominator so it is rounded
    // only once and the last point lands exactly on the far edge. With start 0, length 99 and 200
    // points, point 1 is 99/199, which rounds to 0.
    const auto along = static_cast<int>(RoundHalfEven(start * steps + i * length, steps));
    // A sample of -32768 gives exactly -half, which lands on the top (or left) edge of the
    // rectangle.
    const auto across = static_cast<int>(midline + RoundHalfEven(sample * half, 32768));
    out.push_back(horizontal ? TracePoint{along, across} : TracePoint{across, along});
  }
  return out;
}

void OscilloscopeTrace::SetNumberOfPoints(int points) {
  if (points < kMinimumNumberOfPoints) throw EOscilloscopeError("Invalid number of points.");
  number_of_points_ = points;
}

std::vector<Trace> OscilloscopeTrace::Traces(std::span<const std::int16_t> left,
                                             std::span<const std::int16_t> right, int width,
                                             int height) const {
  std::vector<Trace> traces;
  if (width <= 0 || height <= 0) return traces;
  const TraceRect whole{0, 0, width - 1, height - 1};
  auto add = [&](TraceChannel channel, TraceRect rect) {
    const std::span<const std::int16_t> samples = channel == TraceChannel::kLeft ? left : right;
    // A split rectangle with no pixels is skipped; for example, a height of 1 laid out top/bottom
    // gives the upper half bottom -1.
    if (samples.empty() || rect.right < rect.left || rect.bottom < rect.top) return;
    traces.push_back({channel, TracePoints(samples, number_of_points_, rect, orientation_)});
  };
  switch (layout_) {
    case TOscilloscopeLayout::olLeftRight:
      // With an odd width the extra column goes to the right channel: width 7 gives columns 0–2
      // and 3–6.
      add(TraceChannel::kLeft, {0, 0, width / 2 - 1, height - 1});
      add(TraceChannel::kRight, {width / 2, 0, width - 1, height - 1});
      break;
    case TOscilloscopeLayout::olTopBottom:
      add(TraceChannel::kLeft, {0, 0, width - 1, height / 2 - 1});
      add(TraceChannel::kRight, {0, height / 2, width - 1, height - 1});
      break;
    case TOscilloscopeLayout::olLeftChannel:
      add(TraceChannel::kLeft, whole);
      break;
    case TOscilloscopeLayout::olRightChannel:
      add(TraceChannel::kRight, whole);
      break;
    case TOscilloscopeLayout::olOverlay:
      add(TraceChannel::kLeft, whole);
      add(TraceChannel::kRight, whole);
      break;
  }
  return traces;
}

}  // namespace corvane
