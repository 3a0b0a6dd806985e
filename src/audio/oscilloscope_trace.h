#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvane {

// Which channels an oscilloscope draws where.
enum class TOscilloscopeLayout {
  olLeftRight,
  olTopBottom,
  olLeftChannel,
  olRightChannel,
  olOverlay
};
// The direction of the time axis.
enum class TOscilloscopeOrientation { ooHorizontal, ooVertical };

struct TracePoint {
  int x = 0;
  int y = 0;
  bool operator==(const TracePoint&) const = default;
};

// A rectangle of pixels; right and bottom are its last column and row.
struct TraceRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const TraceRect&) const = default;
};

enum class TraceChannel { kLeft, kRight };

// One polyline: consecutive points are joined with the channel's pen.
struct Trace {
  TraceChannel channel = TraceChannel::kLeft;
  std::vector<TracePoint> points;
};

// The points of one trace: `points` points over the whole of `rect` along the time axis,
// point i showing sample trunc(i × n / points) of the n samples, at the rectangle's
// midline plus sample × half its height / 32768 (positive samples below the midline, or to
// the right of it when vertical). Coordinates round to the nearest pixel, ties to the even
// one. `points` is at least 2; `samples` is not empty.
std::vector<TracePoint> TracePoints(std::span<const std::int16_t> samples, int points,
                                    TraceRect rect, TOscilloscopeOrientation orientation);

// The display settings that shape an oscilloscope's trace, and the traces they give for the
// tap's last samples. The widget that paints them keeps one of these.
class OscilloscopeTrace {
 public:
  static constexpr int kMinimumNumberOfPoints = 10;
  static constexpr int kDefaultNumberOfPoints = 200;

  TOscilloscopeLayout Layout() const { return layout_; }
  void SetLayout(TOscilloscopeLayout layout) { layout_ = layout; }
  int NumberOfPoints() const { return number_of_points_; }
  // EOscilloscopeError "Invalid number of points." below 10, keeping the old value.
  void SetNumberOfPoints(int points);
  TOscilloscopeOrientation Orientation() const { return orientation_; }
  void SetOrientation(TOscilloscopeOrientation orientation) { orientation_ = orientation; }

  // The traces for a control of width × height pixels, in drawing order (left channel
  // first). A channel without samples, or a rectangle without pixels, gives no trace.
  std::vector<Trace> Traces(std::span<const std::int16_t> left, std::span<const std::int16_t> right,
                            int width, int height) const;

 private:
  TOscilloscopeLayout layout_ = TOscilloscopeLayout::olTopBottom;
  int number_of_points_ = kDefaultNumberOfPoints;
  TOscilloscopeOrientation orientation_ = TOscilloscopeOrientation::ooHorizontal;
};

}  // namespace corvane
