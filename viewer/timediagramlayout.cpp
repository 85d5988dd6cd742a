// The time diagram's row layout, pointer times and the events near a marker.
#include "viewer/timediagramlayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "viewer/techniques.h"

namespace orva {

namespace {

// Places in TScan::DiagramLayout.
constexpr int kStart = 0;  // band start (the weight while the layout is computed)
constexpr int kRows = 1;
constexpr int kShare = 2;

// The times of the visible events of a line, sorted.
std::vector<double> VisibleTimes(const TOrvaDDyn& line) {
  std::vector<double> t;
  for (const TOrvaSSingleEvent& e : line.Events())
    if (IsEventVisible(e)) t.push_back(e.T);
  std::sort(t.begin(), t.end());
  return t;
}

// The smallest |a - b| over a in `a`, b in `b` (both sorted); none when either is empty.
std::optional<double> SmallestGap(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.empty() || b.empty()) return std::nullopt;
  double best = std::numeric_limits<double>::infinity();
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    best = std::min(best, std::abs(a[i] - b[j]));
    if (a[i] < b[j]) ++i;
    else ++j;
  }
  return best;
}

// SmallestGap (a, b) for non-empty a and b, each time of `a` looking up its neighbours in
// `b`; it stops as soon as the gap is known to be `floor` or less (and returns that gap).
double SmallestGapAbove(const std::vector<double>& a, const std::vector<double>& b, double floor) {
  double best = std::numeric_limits<double>::infinity();
  auto from = b.begin();
  for (const double t : a) {
    from = std::lower_bound(from, b.end(), t);
    if (from != b.end()) best = std::min(best, *from - t);
    if (from != b.begin()) best = std::min(best, t - *std::prev(from));
    if (best <= floor) break;
  }
  return best;
}

// The smaller of two gaps, none ranking above every real gap.
std::optional<double> Smaller(std::optional<double> a, std::optional<double> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

int DiagramBandStart(const TScan& scan) { return static_cast<int>(scan.DiagramLayout[kStart]); }
int DiagramBandRows(const TScan& scan) { return static_cast<int>(scan.DiagramLayout[kRows]); }
double DiagramBandShare(const TScan& scan) { return scan.DiagramLayout[kShare]; }

std::optional<double> RowGap(const LineList& lines, int row, const TOrvaDDyn& line) {
  const std::vector<double> mine = VisibleTimes(line);
  std::optional<double> gap;
  for (const auto& other : lines)
    if (other.get() != &line && other->diagramRow == row)
      gap = Smaller(gap, SmallestGap(mine, VisibleTimes(*other)));
  return gap;
}

int LayoutDiagramRows(TScanList& scans, LineList& lines, int requestedRows) {
  const int count = scans.Count();
  std::unordered_map<const TScan*, int> indexOf;
  for (int i = 0; i < count; ++i) {
    indexOf[&scans.Items(i)] = i;
    scans.Items(i).DiagramLayout[kStart] = 0;
  }

  // Weights: every line of a technique in use counts its visible events and one more.
  std::vector<std::int64_t> weight(static_cast<std::size_t>(count), 0);
  std::vector<int> techniqueOf(lines.size(), -1);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto it = indexOf.find(lines[k]->params.technique);
    if (it == indexOf.end() || !scans.Items(it->second).Use) continue;
    techniqueOf[k] = it->second;
    weight[static_cast<std::size_t>(it->second)] += CountVisibleEvents(*lines[k]) + 1;
  }

  const int total = std::max({1, requestedRows, scans.UsedCount()});
  std::int64_t W = 0;
  for (int i = 0; i < count; ++i)
    if (scans.Items(i).Use) W += weight[static_cast<std::size_t>(i)];

  // Shares and whole row counts (at least one row each); with no weight at all the shares of
  // the previous layout stay.
  std::vector<int> rows(static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    TScan& scan = scans.Items(i);
    if (!scan.Use) continue;
    if (W > 0)
      scan.DiagramLayout[kShare] =
          static_cast<double>(weight[static_cast<std::size_t>(i)] * total) / static_cast<double>(W);
    rows[static_cast<std::size_t>(i)] =
        std::max(1, static_cast<int>(std::trunc(scan.DiagramLayout[kShare])));
  }

  // Balancing: the technique with the most rows (the last among equals) gives or takes one
  // row at a time until the rows add up to the total.
  for (;;) {
    int sum = 0, most = -1;
    for (int i = 0; i < count; ++i) {
      if (!scans.Items(i).Use) continue;
      sum += rows[static_cast<std::size_t>(i)];
      if (most < 0 || rows[static_cast<std::size_t>(i)] >= rows[static_cast<std::size_t>(most)]) most = i;
    }
    if (most < 0 || sum == total) break;
    int& r = rows[static_cast<std::size_t>(most)];
    if (sum > total) {
      if (r <= 1) break;  // cannot happen: the total is at least the number of bands
      --r;
    } else {
      ++r;
    }
  }

  // Band starts in list order.
  int start = 0;
  for (int i = 0; i < count; ++i) {
    TScan& scan = scans.Items(i);
    scan.DiagramLayout[kRows] = rows[static_cast<std::size_t>(i)];
    scan.DiagramLayout[kStart] = scan.Use ? start : 0;
    if (scan.Use) start += rows[static_cast<std::size_t>(i)];
  }

  // Rows of the lines, laid out anew: a line takes the first empty row of its band, else the
  // row with the largest positive gap (the first among equals), else the band's first row.
  for (auto& line : lines) line->diagramRow = -1;
  std::vector<std::vector<double>> times(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (techniqueOf[k] >= 0) times[k] = VisibleTimes(*lines[k]);
  // The visible event times of every row's lines so far, merged and sorted: the smallest gap
  // to a row is the smallest gap to the union of its lines' times.
  std::vector<std::vector<double>> rowTimes(static_cast<std::size_t>(total));
  std::vector<double> merged;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (techniqueOf[k] < 0) continue;
    const TScan& scan = scans.Items(techniqueOf[k]);
    const int first = DiagramBandStart(scan), last = first + DiagramBandRows(scan) - 1;
    int chosen = -1, best = -1;
    double bestGap = 0.0;
    for (int r = first; r <= last; ++r) {
      const std::vector<double>& row = rowTimes[static_cast<std::size_t>(r)];
      if (times[k].empty() || row.empty()) {  // no gap at all
        chosen = r;
        break;
      }
      // Only a gap larger than the best so far can win.
      const double gap = SmallestGapAbove(times[k], row, bestGap);
      if (gap > bestGap) {
        bestGap = gap;
        best = r;
      }
    }
    if (chosen < 0) chosen = best >= 0 ? best : first;
    lines[k]->diagramRow = chosen;
    std::vector<double>& row = rowTimes[static_cast<std::size_t>(chosen)];
    merged.resize(row.size() + times[k].size());
    std::merge(row.begin(), row.end(), times[k].begin(), times[k].end(), merged.begin());
    row.swap(merged);
  }
  return total;
}

double DiagramPointerTime(double T1, double T2, int pos, int lo, int hi) {
  if (hi == lo) return T1;
  return T1 + (T2 - T1) * static_cast<double>(pos - lo) / static_cast<double>(hi - lo);
}

double DiagramPixelTime(double T1, double T2, int extent, int pixels) {
  const int d = extent == 0 ? 1 : extent;
  return std::abs((T2 - T1) * pixels / d);
}

std::vector<std::string> EventsNearMarker(const LineList& lines, double marker, double window,
                                          double zoneHours) {
  std::vector<std::string> out;
  std::string text;
  for (const auto& line : lines)
    for (const TOrvaSSingleEvent& e : line->Events())
      if (std::abs(marker - e.T) <= window) {
        GetEventTextWithScan(e, 0, text, zoneHours);
        out.push_back(text);
      }
  return out;
}

}  // namespace orva
