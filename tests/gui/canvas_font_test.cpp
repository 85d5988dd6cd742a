// The shipped symbol font holds a glyph for every code the program draws.
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include "core/glyphs.h"
#include "core/gui/canvas.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

// Checks the symbol font from two sides: the first test reads the character map of the file
// directly, the second registers the file with Qt and paints one glyph through the canvas to see
// that pixels darken.
const QString FontFile = QStringLiteral(ORVA_DATA_DIR "/OrvaFont.ttf");

TEST(SymbolFontTest, EveryGlyphCodeOfTheTablesMarkersAndIngressIsInTheFont) {
  EnsureGuiApp();
  const QRawFont raw(FontFile, 20);
  ASSERT_TRUE(raw.isValid());
  EXPECT_EQ(raw.familyName(), "OrvaFont");
  std::vector<unsigned> codes = {199, 200, 247};
  for (const GlyphStyle& s : DefaultObjectStyles()) codes.push_back(s.Glyph & 0xFF);
  const auto signs = DefaultSignStyles();
  // Entry 0 of the sign and aspect tables is left out; the checked entries start at 1.
  for (int i = 1; i <= 12; ++i) codes.push_back(signs[static_cast<std::size_t>(i)].Glyph & 0xFF);
  const auto aspects = DefaultAspectStyles();
  for (int i = 1; i <= AspectTableSize; ++i) codes.push_back(aspects[static_cast<std::size_t>(i)].Glyph & 0xFF);
  // The low byte of a glyph is looked up in the private use area, so code 91 is sought at 0xF000 +
  // 0x5B = 0xF05B.
  for (unsigned c : codes) EXPECT_TRUE(raw.supportsCharacter(QChar(0xF000 + c))) << "glyph code " << c;
  EXPECT_TRUE(raw.supportsCharacter(QChar('=')));
}

TEST(SymbolFontTest, GlyphsDrawInkThroughTheCanvas) {
  EnsureGuiApp();
  const int id = QFontDatabase::addApplicationFont(FontFile);
  ASSERT_GE(id, 0);
  ASSERT_TRUE(QFontDatabase::applicationFontFamilies(id).contains("OrvaFont"));
  QImage img(60, 60, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter p(&img);
    PainterCanvas c(p);
    c.font.name = SymbolFontName;
    c.font.height = 40;
    c.TextOut(5, 5, GlyphChar(91));  // the Sun
  }
  int ink = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ink += qGray(img.pixel(x, y)) < 128;
  EXPECT_GT(ink, 40);
}

}  // namespace
}  // namespace orva
