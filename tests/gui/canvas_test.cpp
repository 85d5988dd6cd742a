// The painter canvas on an off-screen image: colours, text placement, rotation, resolution.
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "core/gui/canvas.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

// Makes a white image with a chosen resolution. Qt stores it in whole dots per metre, so the value
// is rounded: 96 dpi is 3779.53 and becomes 3780, which still reads back as 96.
QImage WhiteImage(int w, int h, int dpi = 96) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  img.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
  img.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
  return img;
}

// Bounding box of the pixels that are not white.
QRect Ink(const QImage& img) {
  // The minimum starts past the far edge and the maximum at -1, so the first inked pixel sets all
  // four. If x1 is still -1 nothing was drawn, and a null rectangle is returned. The two-point
  // QRect counts both corners as inside.
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) {
        x0 = std::min(x0, x); y0 = std::min(y0, y);
        x1 = std::max(x1, x); y1 = std::max(y1, y);
      }
  return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Red sits in the lowest byte, so 0x0000FF is red and ColourOf(0x12, 0x34, 0x56) becomes 0x563412.
// This is the reverse of Qt's own order, and the last check takes a colour to QColor and back.
TEST(CanvasTest, ColoursAreBlueGreenRedFromTheHighByte) {
  EnsureGuiApp();
  QImage img = WhiteImage(20, 20);
  {
    QPainter p(&img);
    PainterCanvas c(p);
    c.brushColour = 0x00FF0000;  // blue
    c.FillRect(QRect(0, 0, 10, 10));
    c.pen.colour = 0x000000FF;   // red
    c.Line(12, 15, 19, 15);
  }
  EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(15, 15), qRgb(255, 0, 0));
  EXPECT_EQ(ColourOf(0x12, 0x34, 0x56), 0x563412u);
  EXPECT_EQ(FromQColor(ToQColor(0x808000)), 0x808000u);
}

// The same text is written at the same point, once level and once with an escapement of 900 tenths
// of a degree. Turning it counter-clockwise sends its length upward and its downward side to the
// right, so the ink must lie above and to the right of the point.
TEST(CanvasTest, TextHangsBelowItsReferencePointAndRotatesAboutIt) {
  EnsureGuiApp();
  QImage flat = WhiteImage(200, 200);
  QImage up = WhiteImage(200, 200);
  for (QImage* img : {&flat, &up}) {
    QPainter p(img);
    PainterCanvas c(p);
    c.font.name = "DejaVu Sans";
    c.font.height = 20;
    c.font.escapement = img == &up ? 900 : 0;
    c.TextOut(100, 100, "HHHHHH");
  }
  const QRect f = Ink(flat);
  // Without ink the bounds would be those of a null rectangle and the comparisons below would mean
  // nothing.
  ASSERT_FALSE(f.isNull());
  EXPECT_GE(f.top(), 100);        // the cell starts at the reference point
  EXPECT_LE(f.bottom(), 125);
  EXPECT_GE(f.left(), 100);
  EXPECT_GT(f.width(), f.height());
  const QRect u = Ink(up);      // 90 degrees counter-clockwise: the text runs upward
  ASSERT_FALSE(u.isNull());
  EXPECT_LE(u.bottom(), 100);
  EXPECT_GE(u.left(), 100);
  EXPECT_GT(u.height(), u.width());
}

// A point is 1/72 inch, so 12 points are 12 * 96 / 72 = 16 pixels on the screen image and 12 * 600
// / 72 = 100 on the page.
TEST(CanvasTest, FontPointsFollowTheDeviceResolution) {
  EnsureGuiApp();
  QImage screen = WhiteImage(10, 10, 96);
  QImage page = WhiteImage(10, 10, 600);
  QPainter ps(&screen), pp(&page);
  PainterCanvas cs(ps), cp(pp);
  EXPECT_EQ(cp.DpiX(), 600);
  EXPECT_EQ(cs.DpiY(), 96);
  cs.SetFontSizePoints(12);
  cp.SetFontSizePoints(12);
  EXPECT_EQ(cs.font.height, 16);
  EXPECT_EQ(cp.font.height, 100);
  EXPECT_EQ(cp.FontSizePoints(), 12);
  // Pixel heights are device pixels on both.
  cs.font.height = cp.font.height = 30;
  // With equal pixel heights the resolution must no longer count; two pixels are allowed for
  // rounding in the font metrics.
  EXPECT_NEAR(cs.TextHeight("X"), cp.TextHeight("X"), 2);
}

// The natural width is measured before font.width is set, as the reference. Asking for half as
// much again leaves slack, since the average width of a font is approximate.
TEST(CanvasTest, WidthStretchesTheFont) {
  EnsureGuiApp();
  QImage img = WhiteImage(10, 10);
  QPainter p(&img);
  PainterCanvas c(p);
  c.font.name = "DejaVu Sans";
  c.font.height = 20;
  const int natural = c.TextWidth("ABCDEFGHIJ");
  c.font.width = 20;  // about twice the natural average width
  EXPECT_GT(c.TextWidth("ABCDEFGHIJ"), natural * 3 / 2);
}

// Pen and font are plain fields, so the canvas gets no call when one changes and has to notice it
// at the next drawing or measurement. The pixels are read after the painter is gone.
TEST(CanvasTest, EveryChangeOfPenAndFontTakesEffect) {
  EnsureGuiApp();
  QImage img = WhiteImage(60, 60);
  {
    QPainter p(&img);
    PainterCanvas c(p);
    c.pen.colour = 0x0000FF;
    c.Line(0, 5, 59, 5);
    c.pen.colour = 0xFF0000;
    c.pen.width = 3;
    c.Line(0, 15, 59, 15);
    // Green set directly on the painter must not reach the next line, which has to come out blue
    // as the canvas pen says.
    c.Painter().setPen(QColor(0, 255, 0));  // drawn around the canvas: the canvas pen still holds
    c.Line(0, 25, 59, 25);
    c.font.name = "DejaVu Sans";
    c.font.colour = 0x00FF00;
    c.TextOut(0, 40, "H");
    // The text before was green, and its colour must not carry over into these lines.
    c.Lines({QLine(20, 45, 59, 45), QLine(20, 55, 59, 55)});  // after a text, in the pen again
    c.font.height = 10;
    const int small = c.TextHeight("H"), smallWidth = c.TextWidth("HHHH");
    c.font.height = 20;
    EXPECT_GT(c.TextHeight("H"), small);
    EXPECT_GT(c.TextWidth("HHHH"), smallWidth);
    // The height goes back to 10, so the comparison with smallWidth differs in the bold style
    // alone. A width remembered from the plain font would fail here.
    c.font.style = fsBold;
    c.font.height = 10;
    EXPECT_GT(c.TextWidth("HHHH"), smallWidth);
  }
  EXPECT_EQ(img.pixel(30, 5), qRgb(255, 0, 0));
  // A pen three pixels wide centred on y = 15 covers rows 14 to 16.
  EXPECT_EQ(img.pixel(30, 14), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(30, 16), qRgb(0, 0, 255)) << "three pixels wide";
  EXPECT_EQ(img.pixel(30, 25), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(30, 45), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(30, 55), qRgb(0, 0, 255));
}

TEST(CanvasTest, TextsComeOutTheSameWhateverWasWrittenBefore) {
  // One canvas writes the same text in fonts and angles that come and go; each comes out as
  // a fresh canvas writes it alone.
  EnsureGuiApp();
  struct Write {
    int height, weight, escapement;
    Colour colour;
  };
  // The last three writes repeat the fonts and angles of the first three in another order and
  // other colours, so anything kept from an earlier write is met again with a different colour.
  const std::vector<Write> writes = {{20, 400, 0, 0}, {12, 700, 0, 0xFF0000}, {20, 400, 900, 0},
                                     {20, 400, 0, 0x0000FF}, {12, 700, 0, 0}, {20, 400, 900, 0x00FF00}};
  const auto write = [](PainterCanvas& c, const Write& w, int y) {
    c.font.name = "DejaVu Sans";
    c.font.height = w.height;
    c.font.weight = w.weight;
    c.font.escapement = w.escapement;
    c.font.colour = w.colour;
    // Rotated text runs upward from its point, so it starts 40 pixels lower to stay inside its own
    // band of 60.
    c.TextOut(40, y + (w.escapement ? 40 : 0), "Ab1");
  };
  QImage together = WhiteImage(120, 60 * static_cast<int>(writes.size()));
  {
    QPainter p(&together);
    PainterCanvas c(p);
    for (std::size_t i = 0; i < writes.size(); ++i) write(c, writes[i], 60 * static_cast<int>(i));
  }
  for (std::size_t i = 0; i < writes.size(); ++i) {
    QImage alone = WhiteImage(120, 60);
    {
      QPainter p(&alone);
      PainterCanvas c(p);
      write(c, writes[i], 0);
    }
    // The comparison is exact to the pixel, so ink that spills over from a neighbouring band would
    // fail it too.
    EXPECT_EQ(together.copy(0, 60 * static_cast<int>(i), 120, 60), alone) << "write " << i;
  }
}

}  // namespace
}  // namespace orva
