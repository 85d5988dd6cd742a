#pragma once
// The drawings of one line: the deviation curve of the main window and the row of the time
// diagram.  Rectangles are QRects with right = left + width and bottom = top + height.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <QRect>

#include "core/gui/canvas.h"
#include "core/settings.h"
#include "viewer/lines.h"

namespace orva {

// Where a curve is drawn: its rectangle, and whether time runs down (vertical) or right.
struct CurveGeometry {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool vertical = false;
  friend bool operator==(const CurveGeometry&, const CurveGeometry&) = default;
};

// One pixel column of a curve (a row, in the vertical style): its position along the time
// edge, and the first, smallest, largest and last position across of its samples.
struct CurveColumn {
  int along, first, lo, hi, last;
};
// The columns of each in-orb run of a line.
using CurveColumns = std::vector<std::vector<CurveColumn>>;

// The smallest and largest |deviation| of every block of 64 samples of a line's in-orb runs,
// so that a curve with many samples per pixel is drawn without reading each sample, and the
// columns of its last drawing, so that drawing it again in the same place reads none: the
// picture stays the same. It refers to the line, which must outlive it and not change; it is
// used from one thread at a time.
class CurveSummary {
 public:
  explicit CurveSummary(const TOrvaDDyn& line);
  // Widens lo..hi to the |deviation| of samples [a, b) of run `run` (indices within the run).
  void Extremes(std::size_t run, std::size_t a, std::size_t b, double& lo, double& hi) const;
  // The columns of the line's curve in the geometry.
  const CurveColumns& Columns(const CurveGeometry& g) const;

 private:
  static constexpr std::size_t kBlock = 64;
  const TOrvaDDyn* line_ = nullptr;
  std::vector<std::vector<std::pair<float, float>>> blocks_;
  mutable std::optional<CurveGeometry> cachedFor_;
  mutable CurveColumns cached_;
};

// The curve of |deviation| of an aspect line (the exact aspect at the top edge, the orb at
// the bottom edge) in red, and a dash-dot teal line at every event.
void DrawLineDeviation(const TOrvaDDyn& line, Canvas& canvas, const QRect& rect);

// One row of the time diagram: style 0 vertical (time runs down), 1 horizontal (time runs
// right); options element 1 draws the deviation curve (in the colour of the line's harmony),
// element 2 the event marks with their glyph texts in the symbol font.
// A summary of the line, when given, draws its curve faster.
void DrawLineEvents(const TOrvaDDyn& line, Canvas& canvas, const QRect& rect, int style,
                    const ElementSet& options, const CurveSummary* summary = nullptr);

}  // namespace orva
