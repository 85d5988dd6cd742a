// Time axis scales, ticks, captions and the fitted-text arithmetic.
#include <gtest/gtest.h>

#include "core/timescale.h"
#include "core/types.h"
#include "viewer/timeaxes.h"

namespace orva {
namespace {

double At(int y, int m, int d, double h = 0.0) { return DateToCenturies(y, m, d, h); }

TEST(TimeAxisScaleTest, FirstMatchingRowOfTheSpanTable) {
  struct Case { double days; int code; };
  const Case cases[] = {
      {0.0, 110},      {0.0000009, 110}, {0.000001, 100}, {0.000005, 91}, {0.00001, 92},
      {0.0002, 93},    {0.0005, 93},     {0.00051, 7},    {0.002, 71},    {0.0032, 72},
      {0.012, 6},      {0.05, 51},       {0.12, 5},       {0.3, 4},       {0.8, 31},
      {1.4, 3},        {1.8, 2},         {11.99, 2},      {12, 1},        {299.9, 1},
      {300, 0},        {1e6, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseTimeAxisScale(c.days * OneDay), c.code) << c.days << " days";
  }
}

std::string Tick(int scale, double T, double step, int dateOrder = 0) {
  AxisCaptionMarks marks;
  std::string label;
  TimeAxisTick(static_cast<std::uint8_t>(scale), marks, label, T, step, dateOrder);
  return label;
}

TEST(TimeAxisTickTest, LabelsOfTheRulers) {
  const double day = OneDay, hour = OneDay / 24, minute = OneDay / 1440;
  // Decades, half decades and single years.
  EXPECT_EQ(Tick(1, At(1990, 1, 1, 1), 2 * day), "1990");
  EXPECT_EQ(Tick(1, At(2000, 1, 1, 1), 2 * day), "2000");
  EXPECT_EQ(Tick(1, At(1995, 1, 1, 1), 2 * day), "**");
  EXPECT_EQ(Tick(1, At(1991, 1, 1, 1), 2 * day), "*");
  EXPECT_EQ(Tick(1, At(1991, 6, 1, 1), 2 * day), "");
  EXPECT_EQ(Tick(0, At(1950, 1, 1, 1), 2 * day), "**");
  EXPECT_EQ(Tick(0, At(1990, 1, 1, 1), 2 * day), "");
  // Months and days, in both date orders.
  EXPECT_EQ(Tick(3, At(2024, 4, 1, 1), 2 * hour), "01.04");
  EXPECT_EQ(Tick(3, At(2024, 4, 1, 1), 2 * hour, 1), "04.01");
  EXPECT_EQ(Tick(2, At(2024, 4, 1, 1), 2 * hour), "*");
  EXPECT_EQ(Tick(5, At(2024, 4, 21, 1), 2 * hour), "21.04");
  EXPECT_EQ(Tick(4, At(2024, 4, 21, 1), 2 * hour), "**");
  EXPECT_EQ(Tick(4, At(2024, 4, 22, 1), 2 * hour), "*");
  EXPECT_EQ(Tick(31, At(2024, 4, 22, 1), 2 * hour), "");
  EXPECT_EQ(Tick(51, At(2024, 4, 23, 1), 2 * hour), "23.04");
  EXPECT_EQ(Tick(51, At(2024, 4, 24, 1), 2 * hour), "*");
  EXPECT_EQ(Tick(6, At(2024, 3, 5, 0.01), 2 * minute), "05.03");
  EXPECT_EQ(Tick(6, At(2024, 3, 5, 0.01), 2 * minute, 1), "03.05");
  EXPECT_EQ(Tick(2024, At(2024, 1, 1, 1), 2 * day), "") << "unknown code";
  // Hours and minutes.
  EXPECT_EQ(Tick(7, At(2024, 3, 5, 14.01), 2 * minute), "14:00");
  EXPECT_EQ(Tick(7, At(2024, 3, 5, 14 + 10.5 / 60), 2 * minute), "**");
  EXPECT_EQ(Tick(71, At(2024, 3, 5, 15.01), 2 * minute), "*");
  EXPECT_EQ(Tick(72, At(2024, 3, 5, 18.01), 2 * minute), "18:00");
  EXPECT_EQ(Tick(72, At(2024, 3, 5, 17.01), 2 * minute), "*");
  EXPECT_EQ(Tick(93, At(2024, 3, 5, 14 + 10.2 / 60), 0.5 * minute), "14:10");
  EXPECT_EQ(Tick(93, At(2024, 3, 5, 14 + 11.2 / 60), 0.5 * minute), "*");
  EXPECT_EQ(Tick(92, At(2024, 3, 5, 14 + 5.2 / 60), 0.5 * minute), "14:05");
  EXPECT_EQ(Tick(91, At(2024, 3, 5, 14 + 7.2 / 60), 0.5 * minute), "14:07");
  EXPECT_EQ(Tick(110, At(2024, 3, 5, 14 + 7.0 / 60 + 20.5 / 3600), 1.0 / 86400 * OneDay), "*");
}

TEST(TimeAxisCaptionTest, YearDateOrNothingByTheMarks) {
  const int W = 500;
  struct Case { double T1, T2; int scale; std::string caption; };
  const Case cases[] = {
      // A few days within one month: the year.
      {At(2024, 3, 5), At(2024, 3, 9), 6, "2024"},
      // Part of one day: day, English month, year.
      {At(2024, 3, 5, 8), At(2024, 3, 5, 16), 7, "5 Mar. 2024"},
      // A year boundary inside the axis: none.
      {At(2023, 12, 30), At(2024, 1, 2), 6, ""},
      // The coarse rulers never get a caption.
      {At(2024, 3, 5, 8), At(2024, 3, 5, 16), 2, ""},
      {At(2024, 3, 5), At(2024, 3, 9), 0, ""},
  };
  for (const Case& c : cases) {
    AxisCaptionMarks marks;
    WalkTimeAxis(static_cast<std::uint8_t>(c.scale), c.T1, c.T2, 0.0, W, 0, marks);
    EXPECT_EQ(HorizontalAxisCaption(marks, c.T1, 0.0), c.caption) << c.scale;
  }
  // The noted date is the local one: 23:00 UT with zone +3 is the next day.
  AxisCaptionMarks none;
  EXPECT_EQ(HorizontalAxisCaption(none, At(2024, 3, 5, 23), 3.0), "6 Mar. 2024");
  // Before Julian Day 0 as well.
  EXPECT_EQ(HorizontalAxisCaption(none, At(-5000, 1, 1, 12), 0.0), "1 Jan. -5000");
}

TEST(TimeAxisWalkTest, TicksAtBoundariesAndNothingForAnEmptyAxis) {
  AxisCaptionMarks marks;
  // Ten days over 100 pixels at the day ruler: a date label at each midnight.
  const double T1 = At(2024, 3, 5, 12), T2 = At(2024, 3, 15, 12);
  const auto ticks = WalkTimeAxis(6, T1, T2, 0.0, 100, 0, marks);
  ASSERT_EQ(ticks.size(), 10u);
  EXPECT_EQ(ticks[0].offset, 5);
  EXPECT_EQ(ticks[0].label, "06.03");
  EXPECT_EQ(ticks[0].kind, TickKind::Long);
  // The zone shifts the clock: at +12 h the boundaries move half a day earlier.
  const auto shifted = WalkTimeAxis(6, T1, T2, 12.0, 100, 0, marks);
  EXPECT_EQ(shifted[0].offset, 0);
  EXPECT_TRUE(WalkTimeAxis(6, T1, T2, 0.0, 0, 0, marks).empty());
  EXPECT_TRUE(WalkTimeAxis(6, T1, T1, 0.0, 100, 0, marks).empty());
  EXPECT_TRUE(WalkTimeAxis(6, T2, T1, 0.0, 100, 0, marks).empty());
}

TEST(TimeAxisScaleTest, BothAxesMeasureTheirStepPhysically) {
  const double T1 = At(2024, 1, 1), T2 = At(2025, 1, 1);
  // A page at 600 dpi with the same physical size as 1000 screen pixels.
  const int screen = 960, page = 6000;
  EXPECT_EQ(VerticalAxisScale(T1, T2, page, 600), VerticalAxisScale(T1, T2, screen, 96));
  EXPECT_EQ(HorizontalAxisScale(T1, T2, page, 600), HorizontalAxisScale(T1, T2, screen, 96));
  // Uncorrected, the page would take a far finer ruler.
  EXPECT_NE(VerticalAxisScale(T1, T2, page, 96), VerticalAxisScale(T1, T2, screen, 96));
}

TEST(TimeAxisFontTest, VerticalLabelFontShrinksUntilTheSampleFits) {
  // u = 10: from 25, 20 is the first height tried.
  EXPECT_EQ(VerticalAxisFontHeight(100, [](int h) { return 4 * h; }), 20);
  // 25 -> 20 -> 16 -> 13 -> 10: the sample is narrower than 100 at 10.
  EXPECT_EQ(VerticalAxisFontHeight(100, [](int h) { return 9 * h + 1; }), 10);
  // Never fits: stops at 2 or less.
  EXPECT_EQ(VerticalAxisFontHeight(100, [](int) { return 1000; }), 2);
  // Too narrow for a tick unit: no font at all.
  EXPECT_EQ(VerticalAxisFontHeight(9, [](int) { return 0; }), 0);
  // u = 1: 2, then 1, the smallest height there is.
  EXPECT_EQ(VerticalAxisFontHeight(15, [](int) { return 1000; }), 1);
}

TEST(TimeAxisLabelTest, ALabelMovesJustInsideItsRoom) {
  struct Case {
    const char* what;
    LabelPoint at;
    int w, h;
    double degrees;
    LabelPoint expected;
  };
  // The room: x 0..100, y 0..50.
  const Case cases[] = {
      {"already inside", {10, 10}, 40, 10, 0.0, {10, 10}},
      {"out at the left and the bottom", {-7, 45}, 40, 10, 0.0, {0, 40}},
      {"out at the right", {70, 0}, 40, 10, 0.0, {60, 0}},
      {"wider than the room: its left edge inside", {-20, 0}, 150, 10, 0.0, {0, 0}},
      // Turned by 90 degrees the cell runs up from the point and right by its height.
      {"turned upright at the top left", {-3, 20}, 40, 10, 90.0, {0, 40}},
      {"turned upright at the right", {95, 45}, 40, 10, 90.0, {90, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LabelPoint p = KeepLabelInside(c.at, c.w, c.h, c.degrees, 0, 0, 100, 50);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
}

TEST(FittedTextTest, LinesAndShrinking) {
  using V = std::vector<std::string>;
  EXPECT_EQ(FittedTextLines("Транзиты&Прогрессии"), V({"Транзиты", "Прогрессии"}));
  EXPECT_EQ(FittedTextLines("&&A&&&B&"), V({"A", "B"}));
  EXPECT_EQ(FittedTextLines("One"), V({"One"}));
  EXPECT_TRUE(FittedTextLines("&&").empty());

  // 2 (H - 2) = 196, then 137, 95, 66: the first that fits.
  EXPECT_EQ(FittedTextHeight(100, [](int h) { return h <= 70; }), 66);
  // Nothing ever fits on a tall band: after 20 rounds the last height stays.
  int rounds = 0;
  const int last = FittedTextHeight(5000, [&](int) { ++rounds; return false; });
  EXPECT_EQ(rounds, 20);
  EXPECT_GE(last, 1);
  // A band so low that the height would reach 0: nothing is drawn.
  EXPECT_EQ(FittedTextHeight(100, [](int) { return false; }), 0);
  EXPECT_EQ(FittedTextHeight(2, [](int) { return true; }), 0);
  EXPECT_EQ(FittedTextHeight(-10, [](int) { return true; }), 0);
}

}  // namespace
}  // namespace orva
