/*
 * Finds the ticks of a time axis by splitting two neighbouring samples into calendar fields and
 * comparing them, so a boundary is noticed at the first pixel past it. A scale code is chosen from
 * the time per ruler step, WalkTimeAxis feeds each pixel to TimeAxisTick, and the string that
 * comes back decides the tick kind. The caption marks gather over the whole walk, so
 * HorizontalAxisCaption needs them after it has ended. The remaining functions are plain geometry
 * and font fitting that measure text through callbacks or given sizes.
 */
#include "viewer/timeaxes.h"

#include <algorithm>
#include <cmath>

#include "core/timescale.h"
#include "core/types.h"
#include "viewer/timetexts.h"

namespace orva {

std::uint8_t ChooseTimeAxisScale(double span) {
  const double a = span / OneDay;
  if (a < 0.000001) return 110;
  if (a < 0.000005) return 100;
  if (a < 0.00001) return 91;
  if (a < 0.0002) return 92;
  if (a <= 0.0005) return 93;
  if (a < 0.002) return 7;
  if (a < 0.0032) return 71;
  if (a < 0.012) return 72;
  if (a < 0.05) return 6;
  if (a < 0.12) return 51;
  if (a < 0.3) return 5;
  if (a < 0.8) return 4;
  if (a < 1.4) return 31;
  if (a < 1.8) return 3;
  if (a < 12) return 2;
  if (a < 300) return 1;
  return 0;
}

namespace {

struct Split {
  std::int32_t year = 0, month = 0, day = 0;
  double hour = 0.0;
};

Split SplitT(double T) {
  Split s;
  double packed = 0.0;
  CenturiesToDate(T, s.year, s.month, s.day, s.hour, packed);
  return s;
}

long WholePart(double x) { return static_cast<long>(std::floor(x)); }

// Whole part of (fraction of h) * n.
long FractionUnits(double h, int n) { return WholePart((h - std::floor(h)) * n); }

}  // namespace

// The fields at T and T - step are compared for inequality, so a boundary is credited to the
// sample just after it. Marks are only ever set here, never cleared, and they can change even when
// the label stays empty.
void TimeAxisTick(std::uint8_t scale, AxisCaptionMarks& marks, std::string& label, double T,
                  double step, int dateOrder) {
  label.clear();
  const Split c = SplitT(T);
  const Split p = SplitT(T - step);
  const bool yc = c.year != p.year;
  const bool mc = c.month != p.month;
  const bool dc = c.day != p.day;
  const long hours = WholePart(c.hour);
  const bool hc = hours != WholePart(p.hour);
  // Compares the index of the n-th part of the hour. With n = 12, hours 10.49 and 10.51 give parts
  // 5 and 6, so 10:30 was crossed. A step of exactly one hour would show no change here, which is
  // one reason the hour is tested first below.
  auto units = [&](int n) { return FractionUnits(c.hour, n) != FractionUnits(p.hour, n); };
  const bool c5 = units(12), c10 = units(6), cmin = units(60), c10s = units(360);
  const bool monthFirst = dateOrder == 1;

  const std::string DD = TwoDigitText(c.day), MO = TwoDigitText(c.month);
  const std::string HH = TwoDigitText(static_cast<int>(hours));
  // Minutes are cut, not rounded: hour 10.51 gives 30.6 and reads "10:30", the boundary just
  // passed.
  const std::string MI = TwoDigitText(static_cast<int>(std::floor((c.hour - hours) * 60.0)));
  auto year = [&] { return std::to_string(c.year); };
  auto dateLabel = [&] { return monthFirst ? MO + "." + DD : DD + "." + MO; };
  // The day is written as a fixed 01, whatever day the sample itself falls on.
  auto firstOfMonth = [&] { return monthFirst ? MO + ".01" : "01." + MO; };
  auto hourLabel = [&] { return HH + ":00"; };
  auto minuteLabel = [&] { return HH + ":" + MI; };
  const bool day1121 = dc && (c.day == 11 || c.day == 21);

  // Marks shared by the day-and-finer codes.
  auto marksAs6 = [&] {
    if (yc) marks.noCaption = true;
    else if (dc) marks.yearCaption = true;
  };

  // Within each case the coarsest boundary is tested first, because a new year also changes the
  // month, day and often the hour, and the pixel can carry one label. An unlisted code leaves
  // label and marks without any change.
  switch (scale) {
    case 0:
      marks.noCaption = true;
      if (yc) {
        if (c.year % 100 == 0) label = year();
        else if (c.year % 50 == 0) label = "**";
      }
      break;
    case 1:
      marks.noCaption = true;
      if (yc) {
        if (c.year % 10 == 0) label = year();
        else if (c.year % 5 == 0) label = "**";
        else label = "*";
      }
      break;
    case 2:
      marks.noCaption = true;
      if (yc) label = year();
      else if (mc) label = "*";
      break;
    case 3:
      if (yc) label = year();
      else if (mc) label = firstOfMonth();
      // Unlike the finer codes, this sets the year mark at every sample without a year change,
      // even where no tick appears.
      if (yc) marks.noCaption = true;
      else marks.yearCaption = true;
      break;
    case 31:
      if (yc) label = year();
      else if (mc) label = firstOfMonth();
      else if (day1121) label = "**";
      if (yc) marks.noCaption = true;
      else if (mc) marks.yearCaption = true;
      break;
    case 4:
    case 5:
      // Codes 4 and 5 differ on the 11th and 21st alone: a medium tick for 4, a date label for 5.
      if (yc) label = year();
      else if (mc) label = firstOfMonth();
      else if (day1121) label = scale == 4 ? "**" : dateLabel();
      else if (dc) label = "*";
      if (yc) marks.noCaption = true;
      else if (mc || day1121) marks.yearCaption = true;
      break;
    case 51:
      // Odd days from the 3rd on get dates; the 1st is already taken by the month branch. The year
      // mark is also set by samples lying inside an odd day, not just at its start.
      if (yc) label = year();
      else if (mc) label = firstOfMonth();
      else if (dc && c.day % 2 == 1 && c.day >= 3) label = dateLabel();
      else if (dc) label = "*";
      if (yc) marks.noCaption = true;
      else if (!mc && (dc || c.day % 2 == 1)) marks.yearCaption = true;
      break;
    case 6:
      if (yc) label = year();
      else if (dc) label = dateLabel();
      marksAs6();
      break;
    case 7:
      if (yc) label = year();
      else if (dc) label = dateLabel();
      else if (hc) label = hourLabel();
      else if (c10) label = "**";
      marksAs6();
      break;
    case 71:
      if (yc) label = year();
      else if (dc) label = dateLabel();
      else if (hc) label = hours % 2 == 0 ? hourLabel() : "*";
      marksAs6();
      break;
    case 72:
      // Midnight needs no entry among the labelled hours, since the day change has already given
      // it a date.
      if (yc) label = year();
      else if (dc) label = dateLabel();
      else if (hc) label = (hours == 6 || hours == 12 || hours == 18) ? hourLabel() : "*";
      marksAs6();
      break;
    case 93:
    case 92:
      // Code 93 labels ten-minute boundaries and 92 five-minute ones; the other minutes get small
      // ticks.
      if (yc) label = year();
      else if (dc) label = dateLabel();
      else if (hc) label = hourLabel();
      else if (scale == 93 ? c10 : c5) label = minuteLabel();
      else if (cmin) label = "*";
      marksAs6();
      break;
    case 91:
    case 100:
      if (yc) label = year();
      else if (dc) label = dateLabel();
      else if (hc) label = hourLabel();
      else if (cmin) label = minuteLabel();
      marksAs6();
      break;
    case 110:
      if (yc) label = year();
      else if (dc) label = dateLabel();
      else if (hc) label = hourLabel();
      else if (cmin) label = minuteLabel();
      else if (c10s) label = "*";
      marksAs6();
      break;
    default:
      break;
  }
}

std::vector<AxisTick> WalkTimeAxis(std::uint8_t scale, double T1, double T2, double zoneHours,
                                   int extent, int dateOrder, AxisCaptionMarks& marks) {
  std::vector<AxisTick> ticks;
  // Written as a negation so that a NaN bound is rejected too. The marks are then left as the
  // caller passed them.
  if (extent <= 0 || !(T2 > T1)) return ticks;
  const double r = zoneHours * OneDay / 24.0;
  const double step = (T2 - T1) / extent;
  std::string label;
  // Pixel 0 is compared with a time one step before T1, so a boundary falling right at the start
  // still gets its tick.
  for (int k = 0; k <= extent; ++k) {
    // Computed afresh from T1 for each pixel, so rounding errors do not add up along the axis.
    const double t = T1 + r + (T2 - T1) * k / extent;
    TimeAxisTick(scale, marks, label, t, step, dateOrder);
    if (label.empty()) continue;
    AxisTick tick;
    tick.offset = k;
    if (label == "*") {
      tick.kind = TickKind::Small;
    } else if (label == "**") {
      tick.kind = TickKind::Medium;
    } else {
      tick.kind = TickKind::Long;
      tick.label = label.substr(0, 20);
    }
    ticks.push_back(std::move(tick));
  }
  return ticks;
}

std::uint8_t VerticalAxisScale(double T1, double T2, int height, int dpi) {
  if (height <= 0) return ChooseTimeAxisScale(0.0);
  return ChooseTimeAxisScale((T2 - T1) * (dpi / 96.0 * 2.0) / height);
}

// For 10 days on 1000 pixels, 96 dpi gives 0.03 days and code 6, while 192 dpi gives 0.06 days and
// the coarser code 51.
std::uint8_t HorizontalAxisScale(double T1, double T2, int width, int dpi) {
  if (width <= 0) return ChooseTimeAxisScale(0.0);
  return ChooseTimeAxisScale((T2 - T1) * (dpi / 96.0 * 3.0) / width);
}

std::string HorizontalAxisCaption(const AxisCaptionMarks& marks, double T1, double zoneHours) {
  // Both marks may be set after one walk, so this test has to come before the year-only one.
  if (marks.noCaption) return {};
  const Split d = SplitT(T1 + zoneHours * OneDay / 24.0);
  if (marks.yearCaption) return std::to_string(d.year);
  return std::to_string(d.day) + " " + MonthShortName(1, d.month) + " " + std::to_string(d.year);
}

int VerticalAxisFontHeight(int width, const std::function<int(int)>& sampleWidth) {
  const int u = width / 10;
  int h = static_cast<int>(2.5 * u);
  // The height shrinks before it is first measured: width 40 starts from 10 and tries 8, 6, 5 and
  // so on. The zero test comes ahead of sampleWidth, which is therefore never asked about a height
  // of 0.
  do {
    h = static_cast<int>(h / 1.2);
    if (h <= 0) return 0;
  } while (!(sampleWidth(h) < width || h <= 2));
  return h;
}

// The point is found by going back from the label's end along the slant. With u = 5 and a label
// width of 50, it lies 31 pixels left of x and 50 below top.
LabelPoint SlantedLabelPoint(int x, int top, int u, int labelWidth) {
  const double a = 54.0 * M_PI / 180.0;
  LabelPoint p;
  p.x = x - u - static_cast<int>(std::lround(labelWidth * std::cos(a))) +
        static_cast<int>(std::lround(u * std::cos(a)));
  p.y = top + 2 * u + static_cast<int>(std::lround(labelWidth * std::sin(a)));
  return p;
}

LabelPoint KeepLabelInside(LabelPoint p, int w, int h, double degrees, int left, int top, int right,
                           int bottom) {
  // The corners of the turned cell relative to the point: along the baseline (cos, -sin) and
  // down the cell (sin, cos), in pixels with y running down.
  const double a = degrees * M_PI / 180.0;
  const double along[2] = {0.0, w * std::cos(a)}, down[2] = {0.0, h * std::sin(a)};
  const double alongY[2] = {0.0, -w * std::sin(a)}, downY[2] = {0.0, h * std::cos(a)};
  double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
  // The four sums are the four corners of the turned cell; their extremes form its upright
  // bounding box around the reference point.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      x0 = std::min(x0, along[i] + down[j]);
      x1 = std::max(x1, along[i] + down[j]);
      y0 = std::min(y0, alongY[i] + downY[j]);
      y1 = std::max(y1, alongY[i] + downY[j]);
    }
  const auto fit = [](int at, double lo, double hi, int from, int to) {
    // Whole pixels, with room for the rounding of the sines and cosines.
    const int most = to - static_cast<int>(std::ceil(hi - 1e-9));     // the far side inside
    const int least = from - static_cast<int>(std::floor(lo + 1e-9));  // the near side inside
    // The outer max lets the left or top limit win when the cell does not fit. At 0 degrees, a
    // cell 50 wide at 380 with right = 400 moves to 350.
    return std::max(least, std::min(at, most));
  };
  return {fit(p.x, x0, x1, left, right), fit(p.y, y0, y1, top, bottom)};
}

std::vector<bool> LabelsToDraw(const std::vector<PlacedLabel>& labels, double degrees) {
  const double a = degrees * M_PI / 180.0;
  // Two cells turned alike lie on each other when their baselines are nearer than a cell's
  // height and their stretches along the baseline meet.
  const auto overlap = [&](const PlacedLabel& p, const PlacedLabel& q) {
    const double dx = q.at.x - p.at.x, dy = q.at.y - p.at.y;
    // Turns the offset between the two points into the cells' own axes, across and along the
    // baseline; at 0 degrees these are simply dy and dx.
    const double across = dx * std::sin(a) + dy * std::cos(a);
    const double along = dx * std::cos(a) - dy * std::sin(a);
    // The comparisons are strict, so cells that merely touch do not count as overlapping.
    return std::abs(across) < std::max(p.h, q.h) && along < p.w && along + q.w > 0.0;
  };
  std::vector<bool> draw(labels.size(), true);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Labels that moved can push out unmoved ones but never each other. The result keeps the order
    // and length of the input.
    if (!labels[i].moved) continue;
    for (std::size_t j = 0; j < labels.size(); ++j)
      if (j != i && !labels[j].moved && overlap(labels[i], labels[j])) draw[j] = false;
  }
  return draw;
}

std::vector<std::string> FittedTextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string piece;
  for (char ch : text) {
    if (ch == '&') {
      if (!piece.empty()) lines.push_back(piece);
      piece.clear();
    } else {
      piece += ch;
    }
  }
  // The last piece has no closing "&", so it is added here; "A&&B" gives "A" and "B".
  if (!piece.empty()) lines.push_back(piece);
  return lines;
}

int FittedTextHeight(int height, const std::function<bool(int)>& fits) {
  int h = 2 * (height - 2);
  for (int round = 0; round < 20; ++round) {
    // Shrinks before asking, so the starting height is never tried: height 14 starts from 24 and
    // asks about 16, then 11.
    h = static_cast<int>(h * 0.7);
    if (h < 1) return 0;
    if (fits(h)) break;
  }
  return h;
}

}  // namespace orva
