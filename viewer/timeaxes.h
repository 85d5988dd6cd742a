#pragma once
// Time axes and fitted text: the layout arithmetic without any drawing.
//
// An axis walks its rectangle pixel by pixel, asks which calendar boundary falls between
// the previous pixel's time and this pixel's time, and turns the answer into a small tick,
// a medium tick or a long tick with a label.  How fine the ruler is depends on how much
// time one pixel covers (the scale code).  The drawing itself (viewer/gui/timeaxisdraw.h)
// takes these results to a canvas.
//
// Times are T in Julian centuries of Universal Time; an axis labels the local clock
// T + zone * OneDay / 24.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orva {

// The label font of the axes and of the fitted text.
inline constexpr const char* DiagramFontName = "Arial";

// Scale code (110, 100, 91, 92, 93, 7, 71, 72, 6, 51, 5, 4, 31, 3, 2, 1, 0, finest first)
// for a distance of `span` centuries between two samples of the ruler.
std::uint8_t ChooseTimeAxisScale(double span);

// What the ticks of one horizontal axis say about its caption.
struct AxisCaptionMarks {
  bool noCaption = false;    // a year label can appear on this axis: no caption
  bool yearCaption = false;  // the caption needs only the year
};

// The tick for the local time T when the previous sample was at T - step: empty (no tick),
// "*" (small), "**" (medium) or a label (long tick).  Adds to marks.  dateOrder 1 puts the
// month before the day; any other value reads as 0.
void TimeAxisTick(std::uint8_t scale, AxisCaptionMarks& marks, std::string& label, double T,
                  double step, int dateOrder);

enum class TickKind { Small, Medium, Long };

struct AxisTick {
  int offset = 0;     // pixels from the start of the axis, 0..extent
  TickKind kind = TickKind::Small;
  std::string label;  // long ticks only, at most 20 characters
};

// The ticks of an axis of `extent` pixels from T1 to T2 (UT) in the given zone: every pixel
// 0..extent inclusive, at local time T1 + r + (T2 - T1) * offset / extent.  Empty when the
// extent is not positive or T2 is not after T1.
std::vector<AxisTick> WalkTimeAxis(std::uint8_t scale, double T1, double T2, double zoneHours,
                                   int extent, int dateOrder, AxisCaptionMarks& marks);

// Scale codes of the two axes.  Both measure their ruler step physically: the vertical axis
// takes the span of 2 pixels and the horizontal one the span of 3 pixels of a 96-dpi screen,
// whatever the device's resolution, so that labels do not crowd on a printer page.
// 0 extents give the finest code (the axes then draw nothing).
std::uint8_t VerticalAxisScale(double T1, double T2, int height, int dpi);
std::uint8_t HorizontalAxisScale(double T1, double T2, int width, int dpi);

// The caption of a horizontal axis from its marks and the local start date: none (empty),
// the year, or day, blank, English short month, blank, year.
std::string HorizontalAxisCaption(const AxisCaptionMarks& marks, double T1, double zoneHours);

// Label font height of a vertical axis of width W with tick unit u = W div 10: from
// Trunc(2.5 u), divided by 1.2 (truncated) until the sample text "1996 21" is narrower than
// W or the height is 2 or less.  sampleWidth(h) measures the sample in height h.  0 means the
// axis is too narrow for any label font.
int VerticalAxisFontHeight(int width, const std::function<int(int)>& sampleWidth);

// Reference point of a horizontal axis label of width w drawn at 54 degrees, so that its end
// lies just below and to the left of the tick at x.
struct LabelPoint {
  int x = 0;
  int y = 0;
};
LabelPoint SlantedLabelPoint(int x, int top, int u, int labelWidth);

// A label's reference point (the top-left corner of its cell, w x h pixels, turned by
// `degrees` counter-clockwise about it) moved as little as needed for the whole cell to lie
// within left..right and top..bottom; a cell larger than that keeps its left and top inside.
LabelPoint KeepLabelInside(LabelPoint p, int w, int h, double degrees, int left, int top, int right,
                           int bottom);

// A label of an axis where it is drawn: its reference point after KeepLabelInside, its cell
// (w x h, turned alike for every label of the axis) and whether it had to move.
struct PlacedLabel {
  LabelPoint at;
  int w = 0, h = 0;
  bool moved = false;
};
// Which labels to draw: a label whose cell lies on the cell of a label that moved in at an edge
// of the axis is left out, so that the moved one (the first year, say) reads whole.
std::vector<bool> LabelsToDraw(const std::vector<PlacedLabel>& labels, double degrees);

// The lines of a fitted text: pieces between runs of "&", empty pieces dropped.
std::vector<std::string> FittedTextLines(const std::string& text);

// The shrinking rule of the fitted text for a rectangle of height H: from 2 (H - 2), up to 20
// rounds of Trunc(h * 0.7), stopping at the first height for which fits(h) holds; after 20
// rounds the last height stays.  0 when the rectangle is too small for any font (a height
// below 1 is never asked for).
int FittedTextHeight(int height, const std::function<bool(int)>& fits);

}  // namespace orva
