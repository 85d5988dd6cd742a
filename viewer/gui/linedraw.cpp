#include "viewer/gui/linedraw.h"

#include <algorithm>
#include <cmath>

#include "core/conv.h"
#include "core/types.h"

namespace orva {

namespace {

constexpr Colour CurveColour = 0x0000FF;
constexpr Colour EventColour = 0x808000;

// Draws a polyline of samples whose x is not decreasing, collapsing the samples of one
// pixel column into a single vertical stroke: a run of millions of samples costs a few
// hundred strokes.
class ColumnPolyline {
 public:
  explicit ColumnPolyline(Canvas& c) : c_(c) {}
  void Add(int x, int y) {
    if (!open_) {
      Begin(x, y);
      open_ = true;
      return;
    }
    if (x == x_) {
      lo_ = std::min(lo_, y);
      hi_ = std::max(hi_, y);
      last_ = y;
      return;
    }
    FlushColumn();
    c_.Line(x_, last_, x, y);
    Begin(x, y);
  }
  void End() {
    if (open_) FlushColumn();
    open_ = false;
  }

 private:
  void Begin(int x, int y) { x_ = x; lo_ = hi_ = last_ = y; }
  void FlushColumn() {
    if (hi_ > lo_) c_.Line(x_, lo_, x_, hi_);
  }
  Canvas& c_;
  bool open_ = false;
  int x_ = 0, lo_ = 0, hi_ = 0, last_ = 0;
};

}  // namespace

void DrawLineDeviation(const TOrvaDDyn& line, Canvas& canvas, const QRect& rect) {
  const int left = rect.left(), top = rect.top();
  const int right = left + rect.width(), bottom = top + rect.height();
  const double orb = line.params.orb;

  canvas.pen.width = 2;
  canvas.pen.colour = CurveColour;
  canvas.pen.style = PenStyle::Solid;
  const std::int64_t N = line.DeviationCount();
  if (line.params.kind != LineKind::lkIngress && N >= 2 && orb != 0.0) {
    for (const DeviationRun& run : line.Runs()) {
      if (run.values.size() < 2) continue;
      ColumnPolyline poly(canvas);
      for (std::size_t k = 0; k < run.values.size(); ++k) {
        const double d = run.values[k];
        if (IsUndefined(d)) {
          poly.End();
          continue;
        }
        const double i = static_cast<double>(run.first + static_cast<std::int64_t>(k));
        poly.Add(ScaleToRange(left, right, 0.0, static_cast<double>(N - 1), i),
                 ScaleToRange(bottom, top, orb, 0.0, std::abs(d)));
      }
      poly.End();
    }
  }

  canvas.pen.width = 1;
  canvas.pen.colour = EventColour;
  canvas.pen.style = PenStyle::DashDot;
  if (line.T2 != line.T1) {
    for (const TOrvaSSingleEvent& e : line.Events()) {
      const int x = ScaleToRange(left, right, line.T1, line.T2, e.T);
      canvas.Line(x, bottom, x, top);
    }
  }
  canvas.pen.style = PenStyle::Solid;
}

}  // namespace orva
