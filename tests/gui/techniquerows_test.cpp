// The rows of the technique dialogs: layout, state marks, repeating buttons, focus and keys.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include "viewer/gui/techniquerows.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

// Sends the event straight to the widget, aimed at its centre, and returns once it has been
// handled. No event loop is needed, and a press without a release leaves the button held down,
// which the repeat tests rely on.
void Press(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// The second button argument is what remains held after the event, hence none here. The point must
// lie inside the widget for the release to count as a click.
void Release(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Goes directly to the given widget, whether or not it has the keyboard focus, and sends no key
// release.
void Key(QWidget* w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(ObjStatusButtonTest, LayoutKeepsTheMinimumWidthAndSplitsTheStateColumn) {
  EnsureGuiApp();
  TObjStatusButton row;
  EXPECT_EQ(row.size(), QSize(290, 16));
  struct Case {
    int width, effective, a;
  } cases[] = {{200, 290, 56}, {381, 381, 86}};
  // Both cases agree with a = (width - 119) / 3 - 1 in whole numbers: 290 gives 57 - 1 = 56, and
  // 381 gives 87 - 1 = 86. A width of 200 is first raised to the minimum of 290. The glyph is set
  // anew in each round, so the "*" must come from that round's layout.
  for (const Case& c : cases) {
    row.GlyphButton->setText("G");
    row.resize(c.width, 20);
    row.AdjustLayout(row.width(), row.height());
    EXPECT_EQ(row.width(), c.effective);
    EXPECT_EQ(row.UsedButton->geometry(), QRect(119, 0, c.a, 20));
    EXPECT_EQ(row.NoAspButton->geometry(), QRect(119 + c.a + 1, 0, c.a, 20));
    EXPECT_EQ(row.NoUseButton->geometry(), QRect(119 + 2 * c.a + 2, 0, c.a, 20));
    EXPECT_EQ(row.NameLabel->geometry(), QRect(26, 0, 91, 20));
    EXPECT_EQ(row.GlyphButton->geometry(), QRect(0, 0, 25, 20));
    EXPECT_EQ(row.GlyphButton->text(), "*") << "a new layout resets the glyph";
  }
}

TEST(ObjStatusButtonTest, StatusMarksItsButtonAndOtherValuesMarkNone) {
  EnsureGuiApp();
  TObjStatusButton row;
  row.SetCaption(QString(50, 'c'));
  EXPECT_EQ(row.Caption().size(), 36);
  EXPECT_EQ(row.NameLabel->text(), row.Caption());
  struct Case {
    std::uint8_t status;
    const char *used, *noAsp, *noUse;
  } cases[] = {{1, "+Used", "No Asp", "No Use"},
               {9, "Used", "+No Asp", "No Use"},
               {0, "Used", "No Asp", "+No Use"},
               {5, "Used", "No Asp", "No Use"}};
  // One row goes through all the cases, so each round also shows that the mark of the one before
  // was removed. Status 5 belongs to no button: it is kept as given but marks none.
  for (const Case& c : cases) {
    row.SetStatus(c.status);
    EXPECT_EQ(row.Status(), c.status);
    EXPECT_EQ(row.UsedButton->text(), c.used);
    EXPECT_EQ(row.NoAspButton->text(), c.noAsp);
    EXPECT_EQ(row.NoUseButton->text(), c.noUse);
    for (TTimerSpeedButton* b : {row.UsedButton, row.NoAspButton, row.NoUseButton}) {
      const bool marked = b->text().startsWith('+');
      EXPECT_EQ(b->font().italic(), marked);
      EXPECT_EQ(b->palette().color(QPalette::ButtonText), marked ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
  }
}

TEST(ObjStatusButtonTest, StateButtonsRepeatWhileHeld) {
  EnsureGuiApp();
  TObjStatusButton row;
  row.show();
  EXPECT_EQ(row.UsedButton->RepeatTimer(), nullptr) << "made on the first press";
  Press(row.UsedButton);
  EXPECT_EQ(row.Status(), 1);
  QTimer* timer = row.UsedButton->RepeatTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 400);
  // Setting the status back to 0 before each step makes the following 1 proof of a new click. The
  // ticks are called by hand, so the test does not wait for real time: the first one shortens the
  // interval from 400 to 100 ms for the repeats after it.
  row.SetStatus(0);
  row.UsedButton->RepeatTimerTick();  // the first repeat, 400 ms after the press
  EXPECT_EQ(row.Status(), 1);
  EXPECT_EQ(timer->interval(), 100);
  row.SetStatus(0);
  row.UsedButton->RepeatTimerTick();
  EXPECT_EQ(row.Status(), 1);
  row.SetStatus(0);
  Release(row.UsedButton);  // the normal click of the release
  EXPECT_EQ(row.Status(), 1);
  EXPECT_FALSE(timer->isActive());
  row.SetStatus(0);
  row.UsedButton->RepeatTimerTick();  // a late tick after the release clicks nothing
  EXPECT_EQ(row.Status(), 0);
}

TEST(ObjStatusButtonTest, FocusFollowsTheTabStopAndKeysPickStates) {
  EnsureGuiApp();
  QWidget host;
  // The host owns the row and deletes it when it goes out of scope.
  auto* row = new TObjStatusButton(&host);
  row->setFocusPolicy(Qt::NoFocus);
  host.show();
  Press(row->NoAspButton);
  Release(row->NoAspButton);
  EXPECT_EQ(row->CurrentChild(), row->UsedButton) << "without a tab stop the current child stays";
  EXPECT_FALSE(row->hasFocus());
  EXPECT_EQ(row->Status(), 9);

  row->setFocusPolicy(Qt::StrongFocus);
  host.activateWindow();
  Press(row->NoUseButton);
  Release(row->NoUseButton);
  EXPECT_EQ(row->CurrentChild(), row->NoUseButton);
  EXPECT_EQ(row->Status(), 0);
  // Up goes from NoUseButton to UsedButton, passing over NoAspButton between them, and Down then
  // goes to NoAspButton. Each key also applies the state of the button it lands on, 1 and then 9.
  Key(row, Qt::Key_Up);
  EXPECT_EQ(row->CurrentChild(), row->UsedButton);
  EXPECT_EQ(row->Status(), 1);
  Key(row, Qt::Key_Down);
  EXPECT_EQ(row->CurrentChild(), row->NoAspButton);
  EXPECT_EQ(row->Status(), 9);
  // Changing the status does not move the current child. It is still NoAspButton, so the space key
  // sets 9 again.
  row->SetStatus(0);
  Key(row, Qt::Key_Space);  // clicks the current child
  EXPECT_EQ(row->Status(), 9);
}

TEST(RaswStatusTest, EveryChildLiesInsideTheRowAtItsCreatedSize) {
  EnsureGuiApp();
  TRaswStatus row;
  ASSERT_EQ(row.height(), 20);
  std::vector<QWidget*> children{row.UseBox, row.ObjButton, row.AspButton, row.OrbButton};
  for (QCheckBox* b : row.OptionBoxes) children.push_back(b);
  for (QWidget* w : children) EXPECT_TRUE(row.rect().contains(w->geometry())) << w->geometry().x();
  EXPECT_EQ(row.ObjButton->geometry(), QRect(291, 1, 32, 18));
  EXPECT_EQ(row.AspButton->geometry(), QRect(324, 1, 32, 18));
  EXPECT_EQ(row.OrbButton->geometry(), QRect(357, 1, 32, 18));
  // The step between boxes is 46 except from 628 to 672, where it is 44, so the positions are
  // listed and not computed. The last box ends at 718 + 45 = 763, which the row has to be wide
  // enough to hold.
  const int lefts[] = {398, 444, 490, 536, 582, 628, 672, 718};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(row.OptionBoxes[i]->geometry(), QRect(lefts[i], 0, 45, 20)) << i;
  EXPECT_EQ(row.OptionBoxes[0]->text(), "p/n");
  // A wider name column moves everything else along, and the row grows with it.
  row.SetNameWidth(350);
  // 350 is 60 more than the least name width of 290, so every position moves by 60: the Objects
  // button from 291 to 351, the last box from 718 to 778. A width of 100 is raised back to 290.
  EXPECT_EQ(row.width(), TRaswStatus::CreatedWidth + 60);
  EXPECT_EQ(row.UseBox->width(), 350);
  EXPECT_EQ(row.ObjButton->x(), 351);
  EXPECT_EQ(row.OptionBoxes[7]->x(), 778);
  for (QWidget* w : children) EXPECT_TRUE(row.rect().contains(w->geometry()));
  row.SetNameWidth(100);
  EXPECT_EQ(row.NameWidth(), 290);
  EXPECT_EQ(row.width(), TRaswStatus::CreatedWidth);
  EXPECT_EQ(row.OptionBoxes[2]->font().pointSize(), 8);

  row.SetCaption(QString(60, 'n'));
  EXPECT_EQ(row.UseBox->text().size(), 50);
  // Three of the flags are false, and three children are expected to be hidden. The checks use
  // isHidden because the row itself is never shown, and isVisible would be false for every child.
  row.Setup("Name", 300, false, true, false, true, true, true, true, true, false, true);
  EXPECT_EQ(row.ScanNum, 300) << "a list position beyond 255 is kept";
  EXPECT_EQ(row.UseBox->text(), "Name");
  EXPECT_TRUE(row.ObjButton->isHidden());
  EXPECT_FALSE(row.AspButton->isHidden());
  EXPECT_FALSE(row.OrbButton->isHidden());
  EXPECT_TRUE(row.OptionBoxes[1]->isHidden());   // "p/p"
  EXPECT_TRUE(row.OptionBoxes[7]->isHidden());   // lunar ingress
  EXPECT_FALSE(row.OptionBoxes[0]->isHidden());  // "p/n"
}

TEST(RaswStatusTest, ButtonsRaiseTheirEventOncePerClickAndNeverRepeat) {
  EnsureGuiApp();
  TRaswStatus row;
  row.show();
  int objects = 0, aspects = 0, orbs = 0;
  // Adds 1 only when the row handed to the event is this very row, so the count checks the
  // argument as well.
  row.OnObjClick = [&](TRaswStatus* r) { objects += r == &row; };
  row.OnAspClick = [&](TRaswStatus*) { ++aspects; };
  row.OnOrbClick = [&](TRaswStatus*) { ++orbs; };
  Press(row.ObjButton);
  EXPECT_EQ(row.ObjButton->RepeatTimer(), nullptr) << "a button that opens a dialog does not repeat";
  // A tick while the button is held must not click either; the event waits for the release.
  row.ObjButton->RepeatTimerTick();
  EXPECT_EQ(objects, 0);
  Release(row.ObjButton);
  EXPECT_EQ(objects, 1);
  row.AspButton->click();
  row.OrbButton->click();
  EXPECT_EQ(aspects, 1);
  EXPECT_EQ(orbs, 1);
  // The boxes only toggle.
  row.OptionBoxes[3]->click();
  EXPECT_TRUE(row.Option(3));
  // One event of each sort was raised by the buttons, so a total of 3 means that the click on the
  // box added none.
  EXPECT_EQ(objects + aspects + orbs, 3);
}

}  // namespace
}  // namespace orva
