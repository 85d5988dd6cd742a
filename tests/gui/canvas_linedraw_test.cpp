// The deviation curve of a line on a recording canvas and on an image.
#include <set>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "canvas_recording.h"
#include "core/conv.h"
#include "core/types.h"
#include "viewer/gui/linedraw.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

// Builds the line the tests draw. The samples lie evenly over the time span 0 to 1, so an event
// time multiplied by the length of the row gives its pixel. Each value is the signed distance from
// the exact aspect, with Undefined where there is no sample to draw, and orb is the distance at
// which the curve reaches the edge opposite the exact aspect. The builder is told the number of
// samples before the first one is added.
std::unique_ptr<TOrvaDDyn> AspectLine(const std::vector<double>& deviations, double orb = 1.0) {
  DynLineParams p;
  p.kind = LineKind::lkNatal;
  p.movingObject = 0;
  p.natalObject = 1;
  p.aspect = 1;
  p.orb = orb;
  LineBuilder b(p, 0.0, 1.0, static_cast<std::int64_t>(deviations.size()), 180.0);
  for (double d : deviations) b.AddDeviation(d);
  return b.Finish();
}

// Three defined samples give two strokes, and the Undefined ones at both ends add none. The curve
// shows the size of the deviation without its sign: 0.5 and -0.5 both land on y = 35, half of the
// 70 pixels.
TEST(LineDeviationDrawTest, CurveBetweenDefinedSamplesAndAMarkAtEveryEvent) {
  const double U = Undefined;
  const auto line = AspectLine({U, 0.5, 0.25, -0.5, U});  // BEGIN, CULMINATION, END
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->Events().size(), 3u);
  RecordingCanvas c;
  DrawLineDeviation(*line, c, QRect(0, 0, 100, 70));
  std::vector<RecordingCanvas::LineCall> curve, marks;
  // Curve and marks arrive in one list of calls. The dash-dot pen is what tells a mark from a
  // piece of the curve.
  for (const auto& l : c.lines) (l.pen.style == PenStyle::DashDot ? marks : curve).push_back(l);
  ASSERT_EQ(curve.size(), 2u);
  EXPECT_EQ(curve[0].pen.colour, 0x0000FFu);
  EXPECT_EQ(curve[0].pen.width, 2);
  // x = 25 i; the exact aspect at the top, the orb at the bottom.
  EXPECT_EQ(curve[0].x0, 25); EXPECT_EQ(curve[0].y0, 35);
  EXPECT_EQ(curve[0].x1, 50); EXPECT_EQ(curve[0].y1, 18);  // 70 - 52.5, halves to even
  EXPECT_EQ(curve[1].x1, 75); EXPECT_EQ(curve[1].y1, 35);
  ASSERT_EQ(marks.size(), 3u);
  for (std::size_t k = 0; k < marks.size(); ++k) {
    EXPECT_EQ(marks[k].pen.colour, 0x808000u);
    EXPECT_EQ(marks[k].pen.width, 1);
    EXPECT_EQ(marks[k].x0, marks[k].x1);
    EXPECT_EQ(marks[k].y0, 70);
    EXPECT_EQ(marks[k].y1, 0);
    // The line runs from time 0 to 1 on a row that starts at x = 0, so T * 100 is the pixel. In
    // the default mode nearbyint takes halves to even, the same rounding the curve coordinates
    // above show.
    EXPECT_EQ(marks[k].x0, static_cast<int>(std::nearbyint(line->Events()[k].T * 100)));
  }
  // The marks change the pen style, so this checks that the caller gets a solid pen back.
  EXPECT_EQ(c.pen.style, PenStyle::Solid);
}

// With 400 samples to a pixel, joining each pair would give 199999 strokes. Drawing by column
// needs at most one upright stroke in each of the 501 columns and 500 joins between them, 1001 in
// all, which leaves some room below the limit of 1200. The event marks are counted on top.
TEST(LineDeviationDrawTest, ManySamplesCollapseIntoPixelColumns) {
  std::vector<double> d(200000);
  // The amplitude 0.9 stays inside the orb of 1.0, so the curve has to stay between y = 0 and y =
  // 90 without any clipping.
  for (std::size_t i = 0; i < d.size(); ++i) d[i] = 0.9 * std::sin(i * 0.001);
  const auto line = AspectLine(d);
  ASSERT_NE(line, nullptr);
  RecordingCanvas c;
  DrawLineDeviation(*line, c, QRect(0, 0, 500, 100));
  EXPECT_LT(c.lines.size(), 1200u + line->Events().size());
  for (const auto& l : c.lines) {
    EXPECT_GE(std::min(l.y0, l.y1), 0);
    EXPECT_LE(std::max(l.y0, l.y1), 100);
  }
}

TEST(LineDeviationDrawTest, RedCurveOnAnImage) {
  EnsureGuiApp();
  const auto line = AspectLine({0.9, 0.5, 0.1, -0.3, -0.7});
  // One pixel more than the rectangle each way, because the drawing uses both end coordinates, 0
  // and 100 across and 0 and 70 down.
  QImage img(101, 71, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    PainterCanvas c(p);
    DrawLineDeviation(*line, c, QRect(0, 0, 100, 70));
  }
  // Near the exact aspect (sample 2.25 of 4) the curve is close to the top edge.
  int topmostRed = 71;
  // The search covers the columns around x = 56, where 2.25 of 4 samples falls. White fails the
  // test on green and the event marks fail it on red, so what is left is the curve. If no red is
  // found, topmostRed keeps 71 and the check below fails.
  for (int y = 0; y < 71; ++y)
    for (int x = 50; x < 62; ++x)
      if (qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 80) topmostRed = std::min(topmostRed, y);
  EXPECT_LT(topmostRed, 15);
  // The first deviation of 0.9 puts the curve at y = 63 on the left, so the middle of that edge
  // must stay white.
  EXPECT_EQ(img.pixel(2, 35), qRgb(255, 255, 255)) << "no curve where the line starts high";
}

}  // namespace
}  // namespace orva

namespace orva {
namespace {

// Colours and the choice of visible events come from settings shared by the whole process, so each
// of these tests resets them first. In the element set, 1 asks for the curve and 2 for the event
// marks; style 1 runs time from left to right.
TEST(LineEventsDrawTest, HarmonyColourCurveAndRotatedMarksInTheHorizontalStyle) {
  ResetLineSettings();
  const double U = Undefined;
  auto line = AspectLine({U, 0.5, 0.25, -0.5, U});  // conjunction of the Sun: harmonious
  ASSERT_NE(line, nullptr);
  RecordingCanvas c;
  ElementSet both{1, 2};
  DrawLineEvents(*line, c, QRect(0, 0, 100, 50), 1, both);
  std::vector<RecordingCanvas::LineCall> curve, ticks;
  for (const auto& l : c.lines) (l.pen.width == 2 ? curve : ticks).push_back(l);
  ASSERT_EQ(curve.size(), 2u);
  EXPECT_EQ(curve[0].pen.colour, CurrentLineSettings().harmonyColors[2]);
  // BEGIN and END are visible by default, the CULMINATION is not.
  ASSERT_EQ(ticks.size(), 2u);
  ASSERT_EQ(c.texts.size(), 2u);
  // A tick is measured in tenths of the row height. Here v is 5, so it starts at y = 52, a little
  // below the row, and ends at 45, with the text one pixel further on at 46.
  const int v = 50 / 10;
  EXPECT_EQ(ticks[0].y0, 50 + v / 2);
  EXPECT_EQ(ticks[0].y1, 50 - v);
  EXPECT_EQ(c.texts[0].font.escapement, 900);
  EXPECT_EQ(c.texts[0].font.name, "OrvaFont");
  EXPECT_EQ(c.texts[0].y, 50 - v + 1);
  // Text turned by 900 tenths of a degree extends sideways by its font height. Moving it left by
  // half of that centres it on the tick.
  EXPECT_EQ(c.texts[0].x, ticks[0].x0 - c.texts[0].font.height / 2);
  EXPECT_EQ(c.font.escapement, 0) << "the rotated font is given back";
}

// Style 0 swaps the axes, so time runs down and the marks stand at the left edge with upright
// text. Drawing the two elements on separate canvases shows that neither brings the other along.
TEST(LineEventsDrawTest, VerticalStyleRunsDownAndOptionsChooseWhatIsDrawn) {
  ResetLineSettings();
  const double U = Undefined;
  auto line = AspectLine({U, 0.5, 0.25, -0.5, U});
  RecordingCanvas curveOnly, marksOnly;
  DrawLineEvents(*line, curveOnly, QRect(0, 0, 150, 100), 0, ElementSet{1});
  EXPECT_TRUE(curveOnly.texts.empty());
  ASSERT_EQ(curveOnly.lines.size(), 2u);
  // Transposed: samples along y, the exact aspect at the right edge.
  EXPECT_EQ(curveOnly.lines[0].y0, 25);
  EXPECT_EQ(curveOnly.lines[0].x0, 75);
  DrawLineEvents(*line, marksOnly, QRect(0, 0, 150, 100), 0, ElementSet{2});
  ASSERT_EQ(marksOnly.texts.size(), 2u);
  EXPECT_EQ(marksOnly.texts[0].font.escapement, 0);
  // The tick unit is a fifteenth of the width here, 10 pixels, so the tick goes from x = -5 to 10
  // and the text starts at 11.
  const int u = 150 / 15;
  EXPECT_EQ(marksOnly.lines[0].x0, -u / 2);
  EXPECT_EQ(marksOnly.lines[0].x1, u);
  EXPECT_EQ(marksOnly.texts[0].x, u + 1);
}

}  // namespace
}  // namespace orva

namespace orva {
namespace {

// The curve as joining every sample would draw it: per pixel column the stroke from the
// smallest to the largest value, joined to the last value of the column before.
std::vector<QLine> CurveFromEverySample(const TOrvaDDyn& line, const QRect& rect, bool vertical) {
  // QRect::right() and bottom() give the last pixel inside, one less than left + width. The
  // drawing scales to the full width and height, so the ends are computed by hand.
  const int left = rect.left(), top = rect.top(), right = left + rect.width(), bottom = top + rect.height();
  const double last = static_cast<double>(line.DeviationCount() - 1), orb = line.params.orb;
  std::vector<QLine> out;
  const auto put = [&](int a0, int b0, int a1, int b1) {
    out.push_back(vertical ? QLine(b0, a0, b1, a1) : QLine(a0, b0, a1, b1));
  };
  for (const DeviationRun& run : line.Runs()) {
    // A single sample has nothing to be joined to. Runs are handled separately, so no stroke
    // bridges the Undefined gap between two of them.
    if (run.values.size() < 2) continue;
    bool open = false;
    int x = 0, lo = 0, hi = 0, end = 0;
    for (std::size_t k = 0; k < run.values.size(); ++k) {
      const double i = static_cast<double>(run.first) + static_cast<double>(k);
      const double a = std::abs(run.values[k]);
      const int along = vertical ? ScaleToRange(top, bottom, 0.0, last, i) : ScaleToRange(left, right, 0.0, last, i);
      const int across = vertical ? ScaleToRange(left, right, orb, 0.0, a) : ScaleToRange(bottom, top, orb, 0.0, a);
      // While samples stay on one pixel along the time axis, only their extent grows. Values 10, 4
      // and 7 in one column followed by 8 in the next give a stroke from 4 to 10, then a join from
      // 7 to 8.
      if (open && along == x) {
        lo = std::min(lo, across);
        hi = std::max(hi, across);
      } else {
        if (open) {
          // The order, stroke before join and low end before high end, matters because the test
          // compares the lists element by element and QLine equality respects direction.
          if (hi > lo) put(x, lo, x, hi);
          put(x, end, along, across);
        }
        x = along;
        lo = hi = across;
        open = true;
      }
      end = across;
    }
    // The last column has no successor to trigger its stroke, so it is written after the loop.
    if (hi > lo) put(x, lo, x, hi);
  }
  return out;
}

std::vector<QLine> CurveLines(const RecordingCanvas& c) {
  std::vector<QLine> out;
  for (const auto& l : c.lines)
    if (l.pen.width == 2) out.emplace_back(l.x0, l.y0, l.x1, l.y1);
  return out;
}

// Around 59 samples share each pixel of the 337 along the time axis. The same summary serves both
// orientations, so columns kept from the horizontal drawing must not turn up in the vertical one.
// The rectangle starts at (3, 5) so that a dropped or swapped origin shows.
TEST(LineEventsDrawTest, CurveOfManySamplesPerPixelIsTheCurveOfEverySample) {
  ResetLineSettings();
  const double U = Undefined;
  std::vector<double> d(20011, U);
  for (std::size_t k = 100; k < 9000; ++k) d[k] = 0.9 * std::sin(k * 0.003);
  for (std::size_t k = 12000; k < d.size(); ++k) d[k] = 0.6 * std::cos(k * 0.01) + 0.2 * std::sin(k * 0.37);
  d[9500] = 0.5;  // a run of one sample draws nothing
  const auto line = AspectLine(d);
  ASSERT_EQ(line->Runs().size(), 3u);
  const CurveSummary summary(*line);
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    const QRect rect = vertical ? QRect(3, 5, 90, 337) : QRect(3, 5, 337, 90);
    const auto expected = CurveFromEverySample(*line, rect, vertical);
    // Guards against a comparison of two empty or thin curves, which would prove little.
    ASSERT_GT(expected.size(), 337u);
    RecordingCanvas plain, summed, again;
    DrawLineEvents(*line, plain, rect, vertical ? 0 : 1, ElementSet{1});
    DrawLineEvents(*line, summed, rect, vertical ? 0 : 1, ElementSet{1}, &summary);
    DrawLineEvents(*line, again, rect, vertical ? 0 : 1, ElementSet{1}, &summary);
    EXPECT_EQ(CurveLines(plain), expected);
    EXPECT_EQ(CurveLines(summed), expected);
    EXPECT_EQ(CurveLines(again), expected) << "drawn again from the columns kept";
  }
  // Fewer samples than pixels: every sample is a point of the curve.
  const auto few = AspectLine({0.9, 0.5, 0.1, -0.3, -0.7});
  const QRect wide(0, 0, 400, 60);
  RecordingCanvas c;
  DrawLineEvents(*few, c, wide, 1, ElementSet{1}, nullptr);
  EXPECT_EQ(CurveLines(c), CurveFromEverySample(*few, wide, false));
  // The samples lie 100 pixels apart, so no column needs an upright stroke and the four joins are
  // the whole curve.
  EXPECT_EQ(CurveLines(c).size(), 4u);
}

// Each pass of ten samples enters and leaves the orb once, giving two visible events. Five passes
// fall on each pixel, so many events compete for one place.
TEST(LineEventsDrawTest, EventsOnOnePixelShareOneMark) {
  ResetLineSettings();
  // Two hundred passes in and out of orb: 400 visible events on a row 40 pixels long.
  const double U = Undefined;
  std::vector<double> d;
  for (int pass = 0; pass < 200; ++pass)
    for (double v : {U, U, 0.5, 0.3, 0.5, U, U, U, U, U}) d.push_back(v);
  const auto line = AspectLine(d);
  for (const int style : {0, 1}) {
    SCOPED_TRACE(style == 0 ? "vertical" : "horizontal");
    const QRect rect = style == 0 ? QRect(0, 0, 150, 40) : QRect(0, 0, 40, 150);
    std::set<int> places;
    int visible = 0;
    for (const TOrvaSSingleEvent& e : line->Events()) {
      if (!IsEventVisible(e)) continue;
      ++visible;
      places.insert(ScaleToRange(0, 40, line->T1, line->T2, e.T));  // along the time edge
    }
    ASSERT_EQ(visible, 400);
    RecordingCanvas c;
    DrawLineEvents(*line, c, rect, style, ElementSet{2});
    std::set<int> marked;
    for (const auto& l : c.lines) marked.insert(style == 0 ? l.y0 : l.x0);
    // Equal counts together with equal sets mean that each place is marked exactly once; the sets
    // alone would hide duplicates.
    EXPECT_EQ(c.lines.size(), places.size()) << "one tick per place";
    EXPECT_EQ(marked, places);
    ASSERT_EQ(c.texts.size(), places.size()) << "one text per place";
    const int h = c.texts[0].font.height;
    std::set<int> written;
    // Adding half the font height undoes the centring of the text and gives back the pixel of its
    // tick.
    for (const auto& t : c.texts) written.insert(style == 0 ? t.y + h / 2 : t.x + h / 2);
    EXPECT_EQ(written, places);
  }
}

}  // namespace
}  // namespace orva
