#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/gui/paintbox.h"
#include "core/gui/sexagesimaledits.h"
#include "core/gui/platform.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

// Members are built in the order declared and destroyed in reverse, so `fake_` must stay above
// `scope_`: the scope is then gone before the platform it refers to. Each test gets its own
// fixture object, hence a beep list that starts empty.
class CoreEditsTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }
  FakePlatform fake_;
  ScopedPlatform scope_{fake_};
};

// The user replaces the text and leaves the field.
void TypeAndLeave(QLineEdit& edit, const QString& text) {
  edit.setText(text);
  // QLineEdit::setText emits textChanged but not textEdited, so the signal of a real keystroke is
  // sent by hand.
  emit edit.textEdited(text);
  // The handler is called directly, which spares the test a shown window and a real focus change.
  // A line edit of another class would get the text and the signal but no check.
  if (auto* h = qobject_cast<THEditMask*>(&edit)) h->WMKillFocus();
  if (auto* l = qobject_cast<TLongEditMask*>(&edit)) l->WMKillFocus();
}

TEST(CoreEditMasks, QtMasks) {
  // The leading "!" goes, "9" becomes Qt's optional digit "0", and "h" is escaped because Qt reads
  // a bare h as an optional hex digit. The ";1;" tail turns into "; ", which makes the space Qt's
  // blank character.
  EXPECT_EQ(QtInputMask("!99  h 99 m  99 s;1;"), "00  \\h 00 m  00 s; ");
  EXPECT_EQ(QtInputMask("!####  ° 99 '  99 \" ;1;"), "####  ° 00 '  00 \" ; ");
  EXPECT_EQ(QtInputMask("###;1;"), "###; ");
}

TEST_F(CoreEditsTest, HourEdit) {
  THEditMask e;
  e.SetHEditMaskType(THEditMaskType::H24);
  EXPECT_EQ(e.EditMask(), "!99  h 99 m  99 s;1;");
  // The maximum is 24.0, yet the hour field itself stops at 23, as the refused "24  h 00 m" below
  // shows.
  EXPECT_EQ(e.GetMaxValue(), 24.0);
  e.SetValue(9.3);
  EXPECT_EQ(e.text(), "09  h 30 m  00 s");
  EXPECT_EQ(e.GetValue(), 9.3);

  TypeAndLeave(e, "24  h 00 m  00 s");  // hour limit 23
  EXPECT_EQ(e.text(), "09  h 30 m  00 s");
  EXPECT_EQ(e.GetValue(), 9.3);
  EXPECT_EQ(fake_.beeps, std::vector<unsigned>{1});

  // Sixty is still accepted as a minute count. The packed value is 23.6, while GetRealValue gives
  // decimal hours: 23 + 60/60 = 24. With 61 minutes the entry is refused and 23.6 stays.
  TypeAndLeave(e, "23  h 60 m  00 s");
  EXPECT_DOUBLE_EQ(e.GetValue(), 23.6);
  EXPECT_NEAR(e.GetRealValue(), 24.0, 1e-12);
  TypeAndLeave(e, "10  h 61 m  00 s");
  EXPECT_DOUBLE_EQ(e.GetValue(), 23.6);
  EXPECT_EQ(fake_.beeps.size(), 2u);

  // Zero does not replace the limit that came with the type.
  e.SetMaxValue(0);
  EXPECT_EQ(e.GetMaxValue(), 24.0);
}

TEST_F(CoreEditsTest, EveryFocusLossChecksTheText) {
  // Text that the program puts into the edit is checked as typed text is.
  struct Case { const char* text; const char* shown; double value; std::size_t beeps; };
  THEditMask e;
  e.SetHEditMaskType(THEditMaskType::H24);
  e.SetValue(9.3);
  for (const Case& c : {
           Case{"25  h 00 m  00 s", "09  h 30 m  00 s", 9.3, 1},
           Case{"10  h 15 m  00 s", "10  h 15 m  00 s", 10.15, 1},
           Case{"10  h 15 m  00 s", "10  h 15 m  00 s", 10.15, 1},  // a pass without a change
           Case{"07  h 61 m  00 s", "10  h 15 m  00 s", 10.15, 2},
       }) {
    e.setText(c.text);
    e.WMKillFocus();
    EXPECT_EQ(e.text(), c.shown) << c.text;
    EXPECT_DOUBLE_EQ(e.GetValue(), c.value) << c.text;
    EXPECT_EQ(fake_.beeps.size(), c.beeps) << c.text;
  }
  THEditMask fresh;  // a new edit shows the value it holds
  fresh.SetHEditMaskType(THEditMaskType::H24);
  EXPECT_EQ(fresh.text(), "00  h 00 m  00 s");
  EXPECT_EQ(fresh.GetValue(), 0.0);
  fresh.SetValue(30.0);
  fresh.SetHEditMaskType(THEditMaskType::H12);  // out of the type's range
  EXPECT_EQ(fresh.GetValue(), 0.0);
  EXPECT_EQ(fresh.text(), "00  h 00 m  00 s ");  // the mask's own trailing blank
}

TEST_F(CoreEditsTest, AValueTheEditWouldNotTakeAsTypedIsShownAndKeptUntilEdited) {
  // As the chart files and the link file hold them: 24 h, minutes or seconds of 60 and more, the
  // pole and the date line. `retyped`: what typing the text shown gives once it has been left.
  struct Case {
    THEditMaskType type;
    double value;
    const char* shown;
    double retyped;
  };
  for (const Case& c : {
           Case{THEditMaskType::H24, 24.0, "24  h 00 m  00 s", 1.0},          // refused
           Case{THEditMaskType::H24, 10.75, "11  h 15 m  00 s", 11.15},       // carried into the hours
           Case{THEditMaskType::H24, 10.5975, "11  h 00 m  15 s", 11.0015},   // and into the minutes
           Case{THEditMaskType::H24, 23.75, "23  h 75 m  00 s", 1.0},         // carried it would be 24 h 15 m
           Case{THEditMaskType::L90, 90.0, "90  ° 00 '  00 \" ", 1.0},
           Case{THEditMaskType::L90, 55.75, "56  ° 15 '  00 \" ", 56.15},
           Case{THEditMaskType::L180, 180.0, "180  ° 00 '  00 \" ", 1.0},
              }) {
    SCOPED_TRACE(c.shown);
    THEditMask e;
    e.SetHEditMaskType(c.type);
    const std::size_t beeps = fake_.beeps.size();
    e.SetValue(c.value);
    EXPECT_EQ(e.text(), QString::fromUtf8(c.shown));
    EXPECT_TRUE(e.ShowsValue());
    e.WMKillFocus();  // passing through the field
    EXPECT_EQ(e.GetValue(), c.value);
    EXPECT_EQ(e.text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(fake_.beeps.size(), beeps);
    // A typed entry that does not pass brings the value's text back; one that passes is taken.
    const QString first = e.text();
    const double beyond = c.type == THEditMaskType::H24 ? 25.0 : c.type == THEditMaskType::L90 ? 95.0 : 195.0;
    TypeAndLeave(e, e.FormatValue(beyond));
    EXPECT_EQ(e.text(), first);
    EXPECT_EQ(e.GetValue(), c.value);
    EXPECT_EQ(fake_.beeps.size(), beeps + 1);
    TypeAndLeave(e, e.FormatValue(1.0));
    EXPECT_EQ(e.GetValue(), 1.0);
    TypeAndLeave(e, first);  // typed, the first text is an entry like any other
    EXPECT_DOUBLE_EQ(e.GetValue(), c.retyped);
  }
  // A value no mask of the type holds, or no number: the fallback text, which a focus loss takes.
  for (double hopeless : {1000.0, std::nan("")}) {
    THEditMask e;
    e.SetHEditMaskType(THEditMaskType::L180);
    e.SetValue(hopeless);
    EXPECT_EQ(e.text(), QString::fromUtf8("000  ° 00 '  00 \" "));
    EXPECT_FALSE(e.ShowsValue());
    e.WMKillFocus();
    EXPECT_EQ(e.GetValue(), 0.0);
  }
}

TEST_F(CoreEditsTest, DegreeEdits) {
  // `max` goes to SetMaxValue after the type is set. With L10000 a maximum of 5000 refuses 6000
  // degrees and lets 4999 through; the rows with 0 show the limits of the type itself.
  struct Case { THEditMaskType type; double max; const char* text; bool ok; double value; };
  for (const Case& c : {
           Case{THEditMaskType::L90, 0, "90  ° 00 '  00 \"", false, 0},
           Case{THEditMaskType::L90, 0, "89  ° 59 '  60 \"", true, 89.596},
           Case{THEditMaskType::L180, 0, "179  ° 00 '  00 \"", true, 179.0},
           Case{THEditMaskType::L360, 0, "360  ° 00 '  00 \"", false, 0},
           Case{THEditMaskType::LPlusMinus360, 0, "-359  ° 30 '  00 \"", true, -359.3},
           Case{THEditMaskType::LPlusMinus360, 0, "-0  ° 30 '  00 \"", true, -0.3},
           Case{THEditMaskType::L10000, 5000, "6000  ° 00 '  00 \"", false, 0},
           Case{THEditMaskType::L10000, 5000, "4999  ° 00 '  00 \"", true, 4999.0},
       }) {
    SCOPED_TRACE(c.text);
    // A new edit for each case, so a refused text leaves the value at 0 and not at the result of
    // the case before.
    THEditMask e;
    e.SetHEditMaskType(c.type);
    e.SetMaxValue(c.max);
    e.setText(QString::fromUtf8(c.text));
    // The limit itself is outside the range: 90° fails for L90, but 89° 59' 60" passes and reads
    // as 89.596. The sign covers the whole entry, so "-0  ° 30 '" must give -0.3 although its
    // degree field alone equals zero.
    EXPECT_EQ(e.Validate(), c.ok);
    EXPECT_DOUBLE_EQ(e.GetValue(), c.value);
  }
  THEditMask e;
  e.SetHEditMaskType(THEditMaskType::LPlusMinus360);
  e.SetValue(-5.3);  // small negative values keep their sign and read back
  EXPECT_EQ(e.text(), QString::fromUtf8("-05  ° 30 '  00 \" "));
  EXPECT_TRUE(e.Validate());
  EXPECT_DOUBLE_EQ(e.GetValue(), -5.3);
  e.SetValue(-0.3);
  EXPECT_TRUE(e.Validate());
  EXPECT_DOUBLE_EQ(e.GetValue(), -0.3);
  e.SetHEditMaskType(THEditMaskType::L10000);
  e.SetValue(123.4512);
  EXPECT_EQ(e.text(), QString::fromUtf8("00123  ° 45 '  12 \" "));
}

TEST_F(CoreEditsTest, LongEdit) {
  TLongEditMask e;
  e.SetLongType(TLongType::L_1_12);
  e.SetValue(5);
  EXPECT_TRUE(e.Validate());
  EXPECT_EQ(e.EditMask(), "###;1;");
  EXPECT_EQ(e.GetMinValue(), 1);
  EXPECT_EQ(e.GetMaxValue(), 12);
  // 13 and 0 lie just outside the two ends of 1 to 12; both bring back 5 and beep once each.
  TypeAndLeave(e, "13");
  EXPECT_EQ(e.GetValue(), 5);
  EXPECT_EQ(e.text().trimmed(), "5");
  TypeAndLeave(e, "0");
  EXPECT_EQ(e.GetValue(), 5);
  EXPECT_EQ(fake_.beeps.size(), 2u);
  TypeAndLeave(e, "12");
  EXPECT_EQ(e.GetValue(), 12);
  // Unlike the hour edit, which returns to its last accepted entry, this one skips the accepted 12
  // and goes back to the 5 given to SetValue.
  TypeAndLeave(e, "x");  // the value last set from the program comes back
  EXPECT_EQ(e.GetValue(), 5);

  TLongEditMask w;
  // L_User works with the limits set here. The longest number in -100 to 50 has four characters,
  // which is the maxLength expected below.
  w.SetMinValue(-100);
  w.SetMaxValue(50);
  w.SetLongType(TLongType::L_User);
  EXPECT_EQ(w.maxLength(), 4);
  w.setText("-100");
  EXPECT_TRUE(w.Validate());
  EXPECT_EQ(w.EditMask(), "#####;1;");
  EXPECT_EQ(w.GetValue(), -100);
}

TEST_F(CoreEditsTest, FocusLossChecksTheEntry) {
  QWidget host;
  // The layout hands both edits to `host` as children, so they are destroyed with it at the end of
  // the test.
  auto* layout = new QVBoxLayout(&host);
  auto* e = new THEditMask;
  auto* other = new QLineEdit;
  layout->addWidget(e);
  layout->addWidget(other);
  e->SetHEditMaskType(THEditMaskType::L90);
  e->SetValue(45.0);
  host.show();
  // Qt gives keyboard focus only inside the active window, so the host is shown and activated
  // first; without that no focus loss would reach the edit.
  QApplication::setActiveWindow(&host);
  e->setFocus();
  QApplication::processEvents();
  e->setText(QString::fromUtf8("95  ° 00 '  00 \""));
  emit e->textEdited(e->text());
  // Moving the focus is the only trigger here. Nothing calls WMKillFocus by hand, so this covers
  // the path from Qt's event to the check.
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(e->GetValue(), 45.0);
  EXPECT_EQ(e->text(), QString::fromUtf8("45  ° 00 '  00 \" "));
  EXPECT_EQ(fake_.beeps.size(), 1u);
}

TEST_F(CoreEditsTest, PaintBox) {
  TFlickerFreePaintBox box;
  EXPECT_EQ(box.size(), QSize(100, 100));
  EXPECT_EQ(box.focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(box.testAttribute(Qt::WA_OpaquePaintEvent));
  EXPECT_TRUE(box.RenderPicture().isNull());  // nothing drawn without OnPaint

  box.SetColor(0x0000FF);  // red, $00BBGGRR
  int calls = 0;
  box.OnPaint = [&](TFlickerFreePaintBox* sender, Canvas& canvas) {
    ++calls;
    EXPECT_EQ(sender, &box);
    // The canvas arrives with its brush already set to the box colour.
    EXPECT_EQ(canvas.brushColour, 0x0000FFu);
    canvas.brushColour = 0xFF0000;  // blue
    // The square covers pixels 10 to 29 both ways, so (15, 15) is blue and (50, 50) keeps the red
    // background.
    canvas.FillRect(QRect(10, 10, 20, 20));
  };
  const QImage img = box.RenderPicture();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(img.pixelColor(50, 50), QColor(255, 0, 0));
  EXPECT_EQ(img.pixelColor(15, 15), QColor(0, 0, 255));
  // Grabbing the widget makes it paint itself, which runs OnPaint a second time.
  QImage shown = box.grab().toImage();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(shown.pixelColor(15, 15), QColor(0, 0, 255));
}

}  // namespace
}  // namespace orva
