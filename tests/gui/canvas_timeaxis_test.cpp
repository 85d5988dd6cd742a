// The time axes and the fitted text on a canvas: recorded calls and pixels.
#include <cmath>
#include <vector>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "canvas_recording.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "viewer/gui/timeaxisdraw.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

// Checks the drawing of time rulers and fitted text in two ways. A RecordingCanvas keeps the line
// and text calls with their pen and font, so that positions and sizes can be compared as numbers,
// while a PainterCanvas on a QImage gives pixels to count. Dates go in as centuries, and the last
// tests draw axes that begin or end on a labelled date, looking for ink outside the rectangle and
// for labels lying on each other. The axis tests reset the settings first, and the tests that
// paint an image need the GUI application beforehand.
double At(int y, int m, int d, double h = 0.0) { return DateToCenturies(y, m, d, h); }

// Red sits in the lowest byte here. Qt's QRgb keeps it above green and blue, so these constants
// cannot be compared with image pixels.
constexpr Colour Red = 0x0000FF, Blue = 0xFF0000;

TEST(HorizontalAxisDrawTest, RedLongTicksSlantedLabelsAndABlueCaption) {
  ResetSettings();
  RecordingCanvas c;
  const QRect rect(10, 100, 400, 60);  // u = 6
  DrawHorizontalTimeAxis(c, rect, "Arial", At(2024, 3, 5, 12), At(2024, 3, 15, 12), 0.0);
  ASSERT_FALSE(c.lines.empty());
  EXPECT_EQ(c.lines[0].y0, 100);  // the axis line along the top edge
  EXPECT_EQ(c.lines[0].x1, 410);
  int red = 0;
  for (const auto& l : c.lines) {
    if (l.pen.colour == Red) {
      ++red;
      // Integer division: 72 / 7 gives ticks of 10 pixels. The fonts expected below are multiples
      // of the same u, 12 = 2u for the labels and 18 = 3u for the caption.
      EXPECT_EQ(l.y1 - l.y0, (12 * 6) / 7);
    }
  }
  // One label for each long tick, and the caption as the last text drawn.
  ASSERT_EQ(c.texts.size(), static_cast<std::size_t>(red) + 1);
  EXPECT_EQ(c.texts[0].text, "07.03");  // odd days at this ruler
  // Tenths of a degree: the labels slant by 54 degrees.
  EXPECT_EQ(c.texts[0].font.escapement, 540);
  EXPECT_EQ(c.texts[0].font.height, 12);
  const auto& caption = c.texts.back();
  EXPECT_EQ(caption.text, "2024");
  EXPECT_EQ(caption.font.colour, Blue);
  EXPECT_EQ(caption.font.height, 18);
  EXPECT_EQ(caption.y, 160 - 18);
  // A recorded character counts as half the font height wide, so "2024" takes 4 * 9 = 36 pixels
  // and starts at 10 + 364 / 2 = 192.
  EXPECT_EQ(caption.x, 10 + (400 - 4 * 9) / 2);
  EXPECT_EQ(c.font.colour, 0u) << "the font colour is restored";
}

TEST(VerticalAxisDrawTest, LabelsLeftOfTheRulerWithDottedGridLines) {
  ResetSettings();
  RecordingCanvas c;
  const QRect rect(0, 0, 100, 500);  // u = 10
  DrawVerticalTimeAxis(c, rect, "Arial", At(2024, 3, 5, 12), At(2024, 3, 15, 12), 0.0, 100, 300);
  ASSERT_FALSE(c.texts.empty());
  EXPECT_EQ(c.texts[0].text, "06.03");
  // Right-aligned: a five-character label of height h ends 20 pixels before x = 100 and starts 5 *
  // h / 2 further left.
  EXPECT_EQ(c.texts[0].x, 100 - 20 - static_cast<int>(c.texts[0].text.size()) * c.texts[0].font.height / 2);
  int dotted = 0;
  for (const auto& l : c.lines) {
    if (l.pen.style == PenStyle::Dot) {
      ++dotted;
      EXPECT_EQ(l.x0, 100);
      EXPECT_EQ(l.x1, 300);
    }
  }
  EXPECT_EQ(dotted, static_cast<int>(c.texts.size()));
  EXPECT_EQ(c.pen.style, PenStyle::Solid);
}

TEST(VerticalAxisDrawTest, APrinterPageGetsTheRulerOfTheScreen) {
  ResetSettings();
  const double T1 = At(2024, 1, 1), T2 = At(2024, 7, 1);
  // 600 / 96 = 6.25, and 100 by 960 times that is 625 by 6000: the same physical size at two
  // resolutions must give the same labels.
  RecordingCanvas screen(96), page(600);
  DrawVerticalTimeAxis(screen, QRect(0, 0, 100, 960), "Arial", T1, T2, 0.0, 0, 0);
  DrawVerticalTimeAxis(page, QRect(0, 0, 625, 6000), "Arial", T1, T2, 0.0, 0, 0);
  ASSERT_FALSE(screen.texts.empty());
  ASSERT_EQ(page.texts.size(), screen.texts.size());
  for (std::size_t i = 0; i < page.texts.size(); ++i) EXPECT_EQ(page.texts[i].text, screen.texts[i].text);
}

TEST(TimeAxisDrawTest, DegenerateAxesDrawNothing) {
  ResetSettings();
  const double T1 = At(2024, 3, 5), T2 = At(2024, 3, 9);
  struct Case { QRect rect; double t1, t2; };
  const Case cases[] = {
      {QRect(0, 0, 0, 50), T1, T2},   {QRect(0, 0, 50, 0), T1, T2},
      {QRect(0, 0, 300, 60), T1, T1}, {QRect(0, 0, 300, 9), T1, T2},
      {QRect(0, 0, 9, 300), T1, T2},
  };
  for (const Case& k : cases) {
    RecordingCanvas h, v;
    DrawHorizontalTimeAxis(h, k.rect, "Arial", k.t1, k.t2, 0.0);
    DrawVerticalTimeAxis(v, k.rect, "Arial", k.t1, k.t2, 0.0, 0, 10);
    // A rectangle of 300 by 9 is too low for a horizontal axis but wide enough for a vertical one,
    // so only the canvas whose axis is impossible must stay empty.
    if (k.rect.height() == 9 || k.rect.width() == 0) {
      EXPECT_EQ(h.Calls(), 0u);
    }
    if (k.rect.width() == 9 || k.rect.height() == 0) {
      EXPECT_EQ(v.Calls(), 0u);
    }
    if (k.t1 == k.t2) {
      EXPECT_EQ(h.Calls(), 0u);
      EXPECT_EQ(v.Calls(), 0u);
    }
  }
}

TEST(FittedTextDrawTest, CentredLinesStackedFromTheTop) {
  RecordingCanvas c;
  DrawFittedText(c, QRect(0, 0, 200, 100), 300, 0, "Transit&Progressions");
  ASSERT_EQ(c.texts.size(), 2u);
  const int h = c.texts[0].font.height;
  // Twelve characters of h / 2 limit h to 32, while two lines in 98 pixels would allow 49, so the
  // width decides here.
  EXPECT_LE(12 * h / 2, 197);         // the wider line fits the width
  EXPECT_LE(2 * h, 98);
  EXPECT_EQ(c.texts[0].font.name, "Arial");
  EXPECT_EQ(c.texts[0].y, 2);
  EXPECT_EQ(c.texts[1].y, 2 + h);
  EXPECT_EQ(c.texts[0].x, (200 - 7 * h / 2) / 2);
  EXPECT_EQ(c.texts[1].x, (200 - 12 * h / 2) / 2);

  RecordingCanvas one;
  // A height of -100 from y = 100 covers 0 to 99, so the text starts at 2, as in an upright
  // rectangle, and not at 102.
  DrawFittedText(one, QRect(0, 100, 200, -100), 300, 0, "Transit");  // normalised
  ASSERT_EQ(one.texts.size(), 1u);
  EXPECT_EQ(one.texts[0].y, 2);

  RecordingCanvas tiny;
  // All three go to one canvas, so a single count covers a rectangle too low, one too narrow and
  // an empty text.
  DrawFittedText(tiny, QRect(0, 0, 200, 2), 300, 0, "Transit");
  DrawFittedText(tiny, QRect(0, 0, 3, 100), 300, 0, "Transit");
  DrawFittedText(tiny, QRect(0, 0, 200, 100), 300, 0, "");
  EXPECT_EQ(tiny.Calls(), 0u);
}

TEST(FittedTextDrawTest, HeightLimitInPixels) {
  RecordingCanvas c;
  DrawFittedText(c, QRect(0, 0, 2000, 2000), 30, 0, "A");
  ASSERT_EQ(c.texts.size(), 1u);
  EXPECT_LE(c.texts[0].font.height, 30);
}

TEST(HorizontalAxisDrawTest, PixelsOnAnImage) {
  EnsureGuiApp();
  ResetSettings();
  QImage img(400, 80, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    // The painter must end before the pixels are read, hence the block around it.
    QPainter p(&img);
    PainterCanvas c(p);
    DrawHorizontalTimeAxis(c, QRect(0, 0, 400, 80), "Arial", At(2024, 3, 5, 8), At(2024, 3, 5, 16), 0.0);
  }
  int red = 0, blue = 0, black = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb px = img.pixel(x, y);
      // Ticks are plain lines and match pure red exactly. Text may be smoothed at its edges, so
      // blue and black are taken within limits.
      if (px == qRgb(255, 0, 0)) ++red;
      else if (qBlue(px) > 200 && qRed(px) < 80 && qGreen(px) < 80) ++blue;
      else if (qRed(px) < 60 && qGreen(px) < 60 && qBlue(px) < 60) ++black;
    }
  EXPECT_GT(red, 20) << "long ticks at the hours";
  EXPECT_GT(blue, 20) << "the caption 5 Mar. 2024";
  EXPECT_GT(black, 400) << "axis line and labels";
  for (int x = 0; x < 400; ++x) EXPECT_NE(img.pixel(x, 0), qRgb(255, 255, 255));
}

TEST(TimeAxisDrawTest, EveryLabelStaysWholeInsideTheAxis) {
  // Axes whose first or last pixel carries a label (a year, a month, a day beginning there),
  // drawn in a rectangle inside a larger image: no ink outside the rectangle.
  EnsureGuiApp();
  ResetSettings();
  struct Case {
    const char* what;
    bool vertical;
    QRect rect;
    double t1, t2;
  };
  const Case cases[] = {
      {"a year from its first day: the main window's curve", false, QRect(40, 40, 540, 60), At(2025, 1, 1), At(2026, 1, 1)},
      {"fifty years from a new year", false, QRect(40, 40, 700, 96), At(2030, 1, 1), At(2080, 1, 1)},
      {"a month up to the next one", false, QRect(40, 40, 300, 50), At(2024, 2, 1, 12), At(2024, 3, 1)},
      {"a tall narrow ruler: the last day at its bottom", true, QRect(40, 40, 120, 480), At(2024, 3, 1, 12), At(2024, 3, 20)},
      {"a year from its first day, vertical", true, QRect(40, 40, 140, 470), At(2025, 1, 1), At(2026, 1, 1)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // For the first case rect.right() is 579, so the image is 620 wide and leaves 40 white pixels
    // on either side of the 540.
    QImage img(k.rect.right() + 41, k.rect.bottom() + 41, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      QPainter p(&img);
      PainterCanvas c(p);
      if (k.vertical) DrawVerticalTimeAxis(c, k.rect, "Arial", k.t1, k.t2, 0.0, 0, 0);
      else DrawHorizontalTimeAxis(c, k.rect, "Arial", k.t1, k.t2, 0.0);
    }
    // The axis line lies on the rectangle's right or top edge (right + 1, as QRect counts).
    const QRect inside = k.rect.adjusted(0, 0, 1, 1);
    int outside = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (!inside.contains(x, y) && img.pixel(x, y) != qRgb(255, 255, 255)) ++outside;
    EXPECT_EQ(outside, 0);
  }
}

TEST(TimeAxisDrawTest, ALabelMovedInAtTheEdgeIsNotDrawnOver) {
  // A year from its first day in the proportions of an exported picture: the first year, moved in
  // from the left edge, would lie on the label of 1 February. Labels left out are those ones only.
  ResetSettings();
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    RecordingCanvas c;
    const QRect rect = vertical ? QRect(0, 0, 160, 300) : QRect(10, 0, 990, 240);
    if (vertical) DrawVerticalTimeAxis(c, rect, "Arial", At(2027, 1, 1), At(2027, 2, 1), 0.0, 0, 0);
    else DrawHorizontalTimeAxis(c, rect, "Arial", At(2027, 1, 1), At(2028, 1, 1), 0.0);
    std::vector<RecordingCanvas::TextCall> labels;
    for (const auto& t : c.texts) {
      if (vertical || t.font.escapement == 540) labels.push_back(t);  // not the caption
    }
    // Enough labels that the comparison of pairs below is not an empty check.
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels.front().text, "2027");
    // Slanted cells of one height: the baselines of any two lie at least that height apart.
    const double a = (vertical ? 0.0 : 54.0) * M_PI / 180.0;
    for (std::size_t i = 0; i < labels.size(); ++i)
      for (std::size_t j = i + 1; j < labels.size(); ++j) {
        // The distance at right angles to the text. For two labels in one row it is the step in x
        // times sin 54, about 0.81, so a font 12 high needs a step of 15 pixels. Upright labels,
        // with a = 0, leave just the step in y.
        const double across = (labels[j].x - labels[i].x) * std::sin(a) + (labels[j].y - labels[i].y) * std::cos(a);
        EXPECT_GE(std::abs(across), labels[i].font.height) << labels[i].text << " and " << labels[j].text;
      }
    if (!vertical) {
      EXPECT_GE(labels.size(), 10u) << "only the neighbour of the moved label is left out";
    }
  }
}

}  // namespace
}  // namespace orva
