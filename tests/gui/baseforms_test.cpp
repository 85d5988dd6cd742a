/*
 * Checks the base forms, whose CompleteDesign() makes lists in the symbol font draw their own
 * items and resizes the forms that follow the scale setting. It works on what the form holds at
 * that moment, so the tests add children and set fonts and sizes before calling it. Drawing is
 * tested by painting into an image in memory and probing single pixels. Marker colours and the
 * scale come from settings shared by the whole process, which the fixture resets after each test.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>

#include "core/glyphs.h"
#include "core/gui/baseforms.h"
#include "core/settings.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

class CoreAClassTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }
  void TearDown() override { ResetSettings(); }
};

// The size is in pixels so that row heights do not depend on the screen's resolution. Smoothing is
// off because blended edges would leave few pixels of the exact text colour that HasColour looks
// for.
QFont PixelFont(const QString& family, int px) {
  QFont f(family);
  f.setPixelSize(px);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

TEST_F(CoreAClassTest, SymbolFontBoxesBecomeOwnerDrawn) {
  TOrvaFontForm form;
  auto* symbol = new QListWidget(&form);
  symbol->setFont(PixelFont("OrvaFont", 20));
  auto* arial = new QListWidget(&form);
  arial->setFont(PixelFont("Arial", 20));
  auto* lower = new QListWidget(&form);
  lower->setFont(PixelFont("orvafont", 20));
  auto* editable = new QComboBox(&form);
  editable->setEditable(true);
  editable->setFont(PixelFont("OrvaFont", 16));
  auto* fixedList = new QComboBox(&form);
  fixedList->setFont(PixelFont("OrvaFont", 16));
  // The family name must match with its letter case, so "orvafont" is left alone. For combo boxes
  // the editable state decides: an editable one is made fixed and given the delegate, while one
  // that was fixed already keeps its own.
  form.CompleteDesign();

  auto* d = qobject_cast<OrvaFontItemDelegate*>(symbol->itemDelegate());
  ASSERT_NE(d, nullptr);
  // A 20-pixel font gives rows of 22 pixels.
  EXPECT_EQ(d->ItemHeight(), 22);
  EXPECT_EQ(qobject_cast<OrvaFontItemDelegate*>(arial->itemDelegate()), nullptr);
  EXPECT_EQ(qobject_cast<OrvaFontItemDelegate*>(lower->itemDelegate()), nullptr);
  EXPECT_FALSE(editable->isEditable());
  auto* cd = qobject_cast<OrvaFontItemDelegate*>(editable->itemDelegate());
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->ItemHeight(), 0);  // a combo box keeps its item height
  EXPECT_EQ(qobject_cast<OrvaFontItemDelegate*>(fixedList->itemDelegate()), nullptr);
}

bool HasColour(const QImage& img, const QRect& area, QColor c) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (img.pixelColor(x, y) == c) return true;
  return false;
}

TEST_F(CoreAClassTest, DrawHandler) {
  QListWidget list;
  list.setFont(PixelFont("DejaVu Sans", 20));
  const QString red = QString(QChar(0xF000 + 200));
  const QString blue = QString(QChar(0xF000 + 199));
  // Item 0 carries both markers, blue first, so red has to win by rank and not by position. Item 2
  // has none and falls back to the list's own colour.
  list.addItems({"WWW" + blue + red, "WWW" + blue, "WWW"});
  list.setItemDelegate(new OrvaFontItemDelegate(&list, 22));
  const QColor darkRed(0xB7, 0, 0), darkBlue(0, 0, 0x8E), selection(0x28, 0xA1, 0xFF);

  struct Case { int item; unsigned state; QColor text; bool filled; bool triangle; };
  for (const Case& c : {Case{0, 0, darkRed, false, false}, Case{1, 0, darkBlue, false, false},
                        Case{2, odSelected, list.palette().color(QPalette::Text), true, false},
                        Case{0, odFocused, darkRed, true, true}}) {
    SCOPED_TRACE(c.item);
    QImage img(120, 22, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TOrvaFontForm::ListBox1DrawItem(&list, c.item, QRect(0, 0, 120, 22), c.state, p);
    p.end();
    EXPECT_TRUE(HasColour(img, QRect(5, 0, 60, 22), c.text));
    // Point (110, 2) lies to the right of the text and shows the row's background; (1, 11) is at
    // the left edge, halfway down the 22 pixels, where the focus triangle is drawn. Focus fills
    // the row as selection does, and adds the triangle.
    EXPECT_EQ(img.pixelColor(110, 2) == selection, c.filled);
    EXPECT_EQ(img.pixelColor(1, 11) == QColor(255, 0, 0), c.triangle);
  }

  // Without colour markers the list's own colour is used.
  UpdateSettings([](Settings& s) { s.ColourMarkedItems = 0; });
  QImage img(120, 22, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  TOrvaFontForm::ListBox1DrawItem(&list, 0, QRect(0, 0, 120, 22), 0, p);
  p.end();
  EXPECT_FALSE(HasColour(img, QRect(5, 0, 60, 22), darkRed));

  // Other controls draw nothing.
  QWidget other;
  QImage none(20, 20, QImage::Format_RGB32);
  none.fill(Qt::white);
  QPainter q(&none);
  // The focused state is passed because it would leave the clearest trace, a filled row and a
  // triangle, if a plain widget were drawn by mistake.
  TOrvaFontForm::ListBox1DrawItem(&other, 0, QRect(0, 0, 20, 20), odFocused, q);
  q.end();
  EXPECT_EQ(none.pixelColor(1, 10), QColor(Qt::white));
}

TEST(CoreAClassMarkers, RedWinsOverBlue) {
  const QColor own(Qt::green);
  EXPECT_EQ(MarkedItemColour(QString(QChar(0xF0C7)) + QChar(0xF0C8), own), QColor(0xB7, 0, 0));
  EXPECT_EQ(MarkedItemColour(QString(QChar(0xF0C7)), own), QColor(0, 0, 0x8E));
  EXPECT_EQ(MarkedItemColour("plain", own), own);
}

TEST_F(CoreAClassTest, Scaling) {
  struct Case { int percent; QSize x, y, xy; };
  // Above 100 the sizes grow by one percentage point more than the setting says: 101 gives 500 *
  // 1.02 = 510, and 120 gives 500 * 1.21 = 605 and 300 * 1.21 = 363. At 100 nothing changes.
  for (const Case& c : {Case{100, {500, 300}, {500, 300}, {500, 300}},
                        Case{101, {510, 300}, {500, 306}, {510, 306}},
                        Case{120, {605, 300}, {500, 363}, {605, 363}}}) {
    SCOPED_TRACE(c.percent);
    UpdateSettings([&](Settings& s) { s.ScalePercent = static_cast<std::uint8_t>(c.percent); });
    TAjustXForm fx;
    TAjustYForm fy;
    TAjustXYForm fxy;
    TOrvaFontForm plain;
    for (TOrvaFontForm* f : {static_cast<TOrvaFontForm*>(&fx), static_cast<TOrvaFontForm*>(&fy),
                             static_cast<TOrvaFontForm*>(&fxy), &plain}) {
      f->resize(500, 300);
      f->CompleteDesign();
    }
    EXPECT_EQ(fx.size(), c.x);
    EXPECT_EQ(fy.size(), c.y);
    EXPECT_EQ(fxy.size(), c.xy);
    EXPECT_EQ(plain.size(), QSize(500, 300));
  }
  // A second width shows that the growth is a proportion and not a fixed amount: 400 * 1.21 = 484.
  UpdateSettings([](Settings& s) { s.ScalePercent = 120; });
  TAjustXForm f;
  f.resize(400, 100);
  f.CompleteDesign();
  EXPECT_EQ(f.width(), 484);
}

TEST(CoreValueLists, OrderAndBounds) {
  TOrvaDoubleList d;
  d.Add(1.5);
  d.Add(2.5);
  d.Insert(0, 0.5);
  ASSERT_EQ(d.Count(), 3);
  EXPECT_EQ(d.Items(0), 0.5);
  EXPECT_EQ(d.Items(2), 2.5);
  // Removing 1.5 from the middle closes the gap, so 2.5 moves from index 2 to index 1 and index 2
  // becomes invalid.
  d.Delete(1);
  EXPECT_EQ(d.Count(), 2);
  EXPECT_EQ(d.Items(1), 2.5);
  EXPECT_THROW(d.Items(2), std::out_of_range);
  EXPECT_THROW(d.Delete(-1), std::out_of_range);
  EXPECT_THROW(d.Insert(3, 1.0), std::out_of_range);
  d.Insert(2, 9.0);  // Count is a valid insert position
  EXPECT_EQ(d.Items(2), 9.0);
  d.Clear();
  EXPECT_EQ(d.Count(), 0);
  TOrvaIntegerList i;
  i.Add(-7);
  EXPECT_EQ(i.Items(0), -7);
}

}  // namespace
}  // namespace orva
