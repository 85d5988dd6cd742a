// Drawing of a line's deviation curve and its events.
#include "viewer/gui/linedraw.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

// Draws the columns of a curve (rows, in the vertical style): the samples of a column as one
// stroke from their smallest to their largest value, joined to the last value of the column
// before. The strokes of a run go to the canvas at once.
class ColumnPolyline {
 public:
  ColumnPolyline(Canvas& c, bool vertical) : c_(c), vertical_(vertical) {}
  // Draws the previous column and the join to this one; the new column waits until the next Add or
  // End. After a column at 10 with rows 5 to 9 and last value 6, a column at 11 starting at 4
  // yields the strokes (10,5)-(10,9) and (10,6)-(11,4).
  void Add(const CurveColumn& col) {
    if (open_) {
      FlushColumn();
      Draw(x_, last_, col.along, col.first);
    }
    x_ = col.along;
    lo_ = col.lo;
    hi_ = col.hi;
    last_ = col.last;
    open_ = true;
  }
  void End() {
    if (open_) FlushColumn();
    open_ = false;
    if (!segments_.empty()) c_.Lines(segments_);
    segments_.clear();
  }

 private:
  void FlushColumn() {
    if (hi_ > lo_) Draw(x_, lo_, x_, hi_);
  }
  // Callers give the position along time first; the vertical style swaps the pair, as time runs
  // along y there.
  void Draw(int a0, int b0, int a1, int b1) {
    if (vertical_) segments_.emplace_back(b0, a0, b1, a1);
    else segments_.emplace_back(a0, b0, a1, b1);
  }
  Canvas& c_;
  bool vertical_;
  bool open_ = false;
  int x_ = 0, lo_ = 0, hi_ = 0, last_ = 0;
  std::vector<QLine> segments_;
};

// The smallest and largest |value| of values [a, b).
void ScanExtremes(const DeviationValues& values, std::size_t a, std::size_t b, double& lo, double& hi) {
  // lo and hi are widened, not reset, so the caller must give them start values, and an empty
  // range leaves them unchanged.
  for (std::size_t k = a; k < b; ++k) {
    const double v = std::abs(values[k]);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
}

// The columns of an aspect line's |deviation| curve: along x in the horizontal style (exact
// at the top), along y in the vertical style (exact at the right). Runs of fewer than two
// samples have none.
CurveColumns ComputeColumns(const TOrvaDDyn& line, const CurveGeometry& g, const CurveSummary* summary) {
  CurveColumns columns;
  const std::int64_t N = line.DeviationCount();
  const double orb = line.params.orb;
  if (line.params.kind == LineKind::lkIngress || N < 2 || orb == 0.0) return columns;
  const double last = static_cast<double>(N - 1);
  const int from = g.vertical ? g.top : g.left, to = g.vertical ? g.bottom : g.right;
  // Positions use the sample's index in the whole line, not in its run, so gaps between runs keep
  // their width.
  const auto along = [&](std::int64_t i) { return ScaleToRange(from, to, 0.0, last, static_cast<double>(i)); };
  const auto across = [&](double a) {
    return g.vertical ? ScaleToRange(g.left, g.right, orb, 0.0, a) : ScaleToRange(g.bottom, g.top, orb, 0.0, a);
  };
  // Samples per pixel along the time edge (0: an edge without extent, all in one column).
  const double perPixel = to > from ? last / (to - from) : 0.0;
  const std::vector<DeviationRun>& runs = line.Runs();
  columns.resize(runs.size());
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const DeviationRun& run = runs[r];
    const std::int64_t n = static_cast<std::int64_t>(run.values.size());
    if (n < 2) continue;
    for (std::int64_t k = 0; k < n;) {
      const int column = along(run.first + k);
      // The first sample past this column: estimated, then settled by the mapping itself.
      std::int64_t end = n;
      // With 1000 intervals over 100 pixels perPixel is 10, and column 3 gives (3 + 0.5) * 10 = 35
      // as the first guess. The two loops then move it until along() agrees. The lower bound k + 1
      // makes each pass take at least one sample.
      if (perPixel > 0.0)
        end = std::clamp<std::int64_t>(
            static_cast<std::int64_t>((column - from + 0.5) * perPixel) - run.first, k + 1, n);
      while (end > k + 1 && along(run.first + end - 1) > column) --end;
      while (end < n && along(run.first + end) <= column) ++end;
      const double first = std::abs(run.values[static_cast<std::size_t>(k)]);
      const double closing = std::abs(run.values[static_cast<std::size_t>(end - 1)]);
      double lo = std::min(first, closing), hi = std::max(first, closing);
      // The first and closing samples are already in lo and hi, so only those strictly between
      // them are searched.
      if (end - k > 2) {
        const auto a = static_cast<std::size_t>(k + 1), b = static_cast<std::size_t>(end - 1);
        if (summary) summary->Extremes(r, a, b, lo, hi);
        else ScanExtremes(run.values, a, b, lo, hi);
      }
      // In the vertical style a smaller deviation lies further right, so p exceeds q there; the
      // column needs them in rising order, since FlushColumn draws only when hi_ > lo_.
      const int p = across(lo), q = across(hi);
      columns[r].push_back({column, across(first), std::min(p, q), std::max(p, q), across(closing)});
      k = end;
    }
  }
  return columns;
}

// own keeps the computed columns alive while the reference is in use; with a summary the reference
// points into its cache. Each run gets its own polyline, so no stroke bridges a gap between runs.
void DrawCurve(const TOrvaDDyn& line, Canvas& canvas, const CurveGeometry& g, const CurveSummary* summary) {
  CurveColumns own;
  const CurveColumns& columns = summary ? summary->Columns(g) : (own = ComputeColumns(line, g, nullptr));
  for (const auto& run : columns) {
    ColumnPolyline poly(canvas, g.vertical);
    for (const CurveColumn& c : run) poly.Add(c);
    poly.End();
  }
}

// The first n characters (code points) of a UTF-8 text.
std::string FirstChars(const std::string& s, int n) {
  std::size_t i = 0;
  int count = 0;
  while (i < s.size()) {
    // Bytes of the form 10xxxxxx continue a character; any other byte starts one. The cut is made
    // only at a start, so no character is split: two characters of a Cyrillic text take four
    // bytes.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
    ++i;
  }
  return s.substr(0, i);
}

}  // namespace

// Stores the smallest and largest |value| of each block of kBlock samples, the last block of a run
// being shorter if needed. Only the address of the line is kept, so the line must outlive the
// summary and its samples must not change.
CurveSummary::CurveSummary(const TOrvaDDyn& line) {
  for (const DeviationRun& run : line.Runs()) {
    auto& blocks = blocks_.emplace_back();
    const std::size_t n = run.values.size();
    blocks.reserve((n + kBlock - 1) / kBlock);
    for (std::size_t a = 0; a < n; a += kBlock) {
      double lo = std::numeric_limits<double>::infinity(), hi = 0.0;
      ScanExtremes(run.values, a, std::min(n, a + kBlock), lo, hi);
      blocks.push_back({static_cast<float>(lo), static_cast<float>(hi)});
    }
  }
  line_ = &line;
}

// Keeps the columns of the last geometry, so repainting at the same size does not compute them
// again. A call with another geometry overwrites what the returned reference points to.
const CurveColumns& CurveSummary::Columns(const CurveGeometry& g) const {
  if (!cachedFor_ || !(*cachedFor_ == g)) {
    cached_ = ComputeColumns(*line_, g, this);
    cachedFor_ = g;
  }
  return cached_;
}

// Uses stored blocks for the whole blocks inside [a, b) and scans the rest. With blocks of 100, a
// = 250 and b = 730 it scans 250 to 299, takes blocks 3 to 6 and scans 700 to 729. For 250 to 320
// no block fits, and the range is scanned directly.
void CurveSummary::Extremes(std::size_t run, std::size_t a, std::size_t b, double& lo, double& hi) const {
  const DeviationValues& values = line_->Runs()[run].values;
  const auto& blocks = blocks_[run];
  const std::size_t firstWhole = (a + kBlock - 1) / kBlock, endWhole = b / kBlock;
  if (firstWhole >= endWhole) {
    ScanExtremes(values, a, b, lo, hi);
    return;
  }
  ScanExtremes(values, a, firstWhole * kBlock, lo, hi);
  for (std::size_t k = firstWhole; k < endWhole; ++k) {
    lo = std::min(lo, static_cast<double>(blocks[k].first));
    hi = std::max(hi, static_cast<double>(blocks[k].second));
  }
  ScanExtremes(values, endWhole * kBlock, b, lo, hi);
}

void DrawLineDeviation(const TOrvaDDyn& line, Canvas& canvas, const QRect& rect) {
  const int left = rect.left(), top = rect.top();
  // QRect::right() and bottom() are one less than left + width and top + height, so the edges are
  // computed here.
  const int right = left + rect.width(), bottom = top + rect.height();

  canvas.pen.width = 2;
  canvas.pen.colour = CurveColour;
  canvas.pen.style = PenStyle::Solid;
  DrawCurve(line, canvas, CurveGeometry{left, top, right, bottom, false}, nullptr);

  canvas.pen.width = 1;
  canvas.pen.colour = EventColour;
  canvas.pen.style = PenStyle::DashDot;
  // A line without duration has no time scale to place its events on.
  if (line.T2 != line.T1) {
    for (const TOrvaSSingleEvent& e : line.Events()) {
      const int x = ScaleToRange(left, right, line.T1, line.T2, e.T);
      canvas.Line(x, bottom, x, top);
    }
  }
  canvas.pen.style = PenStyle::Solid;
}

void DrawLineEvents(const TOrvaDDyn& line, Canvas& canvas, const QRect& rect, int style,
                    const ElementSet& options, const CurveSummary* summary) {
  const int left = rect.left(), top = rect.top();
  const int right = left + rect.width(), bottom = top + rect.height();
  const LineSettings& ls = CurrentLineSettings();
  const int harmony = GetLineHarmony(line.params);
  canvas.pen.colour = ls.harmonyColors[harmony < 0 ? 1 : harmony > 0 ? 2 : 0];
  canvas.pen.width = 2;
  canvas.pen.style = PenStyle::Solid;
  if (options.Has(1)) DrawCurve(line, canvas, CurveGeometry{left, top, right, bottom, style == 0}, summary);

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
  // The marks: a tick and the line's text (the same for all its events but for the sign of an
  // ingress). A mark drawn again where the line already has the same one would change nothing
  // (a long history puts many events of a line on one pixel), so each is drawn once. The ticks
  // go first, in one go: they end where the texts begin.
  struct Mark {
    std::int32_t sign;
    std::string text;
    int lastPos;
  };
  std::vector<Mark> marks;
  std::vector<std::pair<std::size_t, int>> drawn;  // mark, position
  std::vector<QLine> ticks;
  std::string text;
  for (const TOrvaSSingleEvent& e : line.Events()) {
    if (!IsEventVisible(e)) continue;
    const int pos = style == 1 ? ScaleToRange(left, right, line.T1, line.T2, e.T)
                               : ScaleToRange(top, bottom, line.T1, line.T2, e.T);
    auto m = std::find_if(marks.begin(), marks.end(), [&](const Mark& k) { return k.sign == e.sign; });
    if (m == marks.end()) {
      GetEventText(e, 1, text, 0.0);
      m = marks.insert(marks.end(), Mark{e.sign, FirstChars(text, 20), pos});
    } else if (m->lastPos == pos) {
      continue;
    } else {
      m->lastPos = pos;
    }
    drawn.emplace_back(static_cast<std::size_t>(m - marks.begin()), pos);
    if (style == 1) {
      const int v = (bottom - top) / 10;
      ticks.emplace_back(pos, bottom + v / 2, pos, bottom - v);
    } else {
      const int u = (right - left) / 15;
      ticks.emplace_back(left - u / 2, pos, left + u, pos);
    }
  }
  if (!ticks.empty()) canvas.Lines(ticks);
  for (const auto& [mark, pos] : drawn) {
    const std::string& t = marks[mark].text;
    const int h = canvas.TextHeight(t);
    if (style == 1) canvas.TextOut(pos - h / 2, bottom - (bottom - top) / 10 + 1, t);
    else canvas.TextOut(left + (right - left) / 15 + 1, pos - h / 2, t);
  }
  canvas.pen.style = PenStyle::Solid;
  canvas.font = saved;
  canvas.transparentText = savedTransparent;
}

}  // namespace orva
