// Drawing of a line's deviation curve and its events.
#include "viewer/gui/linedraw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/conv.h"
#include "core/glyphs.h"
#include "core/types.h"
#include "viewer/sampling.h"

namespace orva {

namespace {

constexpr Colour CurveColour = 0x0000FF;
constexpr Colour EventColour = 0x808000;

// Draws a polyline of samples whose x is not decreasing, collapsing the samples of one
// pixel column into a single vertical stroke: a run of millions of samples costs a few
// hundred strokes.
class ColumnPolyline {
 public:
  // vertical: the samples advance along y, and a row collapses instead of a column.
  explicit ColumnPolyline(Canvas& c, bool vertical = false) : c_(c), vertical_(vertical) {}
  void Add(int x, int y) {
    if (vertical_) std::swap(x, y);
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
    Draw(x_, last_, x, y);
    Begin(x, y);
  }
  void End() {
    if (open_) FlushColumn();
    open_ = false;
  }

 private:
  void Begin(int x, int y) { x_ = x; lo_ = hi_ = last_ = y; }
  void FlushColumn() {
    if (hi_ > lo_) Draw(x_, lo_, x_, hi_);
  }
  void Draw(int a0, int b0, int a1, int b1) {
    if (vertical_) c_.Line(b0, a0, b1, a1);
    else c_.Line(a0, b0, a1, b1);
  }
  Canvas& c_;
  bool vertical_;
  bool open_ = false;
  int x_ = 0, lo_ = 0, hi_ = 0, last_ = 0;
};

// The polyline of an aspect line's |deviation|: along x in the horizontal style (exact at
// the top), along y in the vertical style (exact at the right).
void DrawCurve(const TOrvaDDyn& line, Canvas& canvas, int left, int top, int right, int bottom,
               bool vertical) {
  const std::int64_t N = line.DeviationCount();
  const double orb = line.params.orb;
  if (line.params.kind == LineKind::lkIngress || N < 2 || orb == 0.0) return;
  for (const DeviationRun& run : line.Runs()) {
    if (run.values.size() < 2) continue;
    ColumnPolyline poly(canvas, vertical);
    for (std::size_t k = 0; k < run.values.size(); ++k) {
      const double d = run.values[k];
      if (IsUndefined(d)) {
        poly.End();
        continue;
      }
      const double i = static_cast<double>(run.first + static_cast<std::int64_t>(k));
      if (vertical) {
        poly.Add(ScaleToRange(left, right, orb, 0.0, std::abs(d)),
                 ScaleToRange(top, bottom, 0.0, static_cast<double>(N - 1), i));
      } else {
        poly.Add(ScaleToRange(left, right, 0.0, static_cast<double>(N - 1), i),
                 ScaleToRange(bottom, top, orb, 0.0, std::abs(d)));
      }
    }
    poly.End();
  }
}

// The first n characters (code points) of a UTF-8 text.
std::string FirstChars(const std::string& s, int n) {
  std::size_t i = 0;
  int count = 0;
  while (i < s.size()) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
    ++i;
  }
  return s.substr(0, i);
}

}  // namespace

void DrawLineDeviation(const TOrvaDDyn& line, Canvas& canvas, const QRect& rect) {
  const int left = rect.left(), top = rect.top();
  const int right = left + rect.width(), bottom = top + rect.height();

  canvas.pen.width = 2;
  canvas.pen.colour = CurveColour;
  canvas.pen.style = PenStyle::Solid;
  DrawCurve(line, canvas, left, top, right, bottom, false);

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

void DrawLineEvents(const TOrvaDDyn& line, Canvas& canvas, const QRect& rect, int style,
                    const ElementSet& options) {
  const int left = rect.left(), top = rect.top();
  const int right = left + rect.width(), bottom = top + rect.height();
  const LineSettings& ls = CurrentLineSettings();
  const int harmony = GetLineHarmony(line.params);
  canvas.pen.colour = ls.harmonyColors[harmony < 0 ? 1 : harmony > 0 ? 2 : 0];
  canvas.pen.width = 2;
  canvas.pen.style = PenStyle::Solid;
  if (options.Has(1)) DrawCurve(line, canvas, left, top, right, bottom, style == 0);

  canvas.pen.width = 1;
  canvas.pen.colour = EventColour;
  const bool savedTransparent = canvas.transparentText;
  canvas.transparentText = true;
  if (!options.Has(2) || line.T2 == line.T1) {
    canvas.transparentText = savedTransparent;
    return;
  }
  const CanvasFont saved = canvas.font;
  canvas.SelectFont(SymbolFontName);
  canvas.font.style = ls.diagramFontBold ? unsigned{fsBold} : 0u;
  canvas.font.weight = ls.diagramFontBold ? 1000 : 400;
  canvas.SetFontSizePoints(ls.diagramFontSize);
  if (style == 1) {
    // The rotated font: as high as "ABCD" in the symbol font at the diagram size.
    canvas.font.height = std::max(1, canvas.TextHeight("ABCD"));
    canvas.font.escapement = 900;
  }
  std::string text;
  for (const TOrvaSSingleEvent& e : line.Events()) {
    if (!IsEventVisible(e)) continue;
    GetEventText(e, 1, text, 0.0);
    text = FirstChars(text, 20);
    const int h = canvas.TextHeight(text);
    if (style == 1) {
      const int x = ScaleToRange(left, right, line.T1, line.T2, e.T);
      const int v = (bottom - top) / 10;
      canvas.Line(x, bottom + v / 2, x, bottom - v);
      canvas.TextOut(x - h / 2, bottom - v + 1, text);
    } else {
      const int y = ScaleToRange(top, bottom, line.T1, line.T2, e.T);
      const int u = (right - left) / 15;
      canvas.Line(left - u / 2, y, left + u, y);
      canvas.TextOut(left + u + 1, y - h / 2, text);
    }
  }
  canvas.pen.style = PenStyle::Solid;
  canvas.font = saved;
  canvas.transparentText = savedTransparent;
}

}  // namespace orva
