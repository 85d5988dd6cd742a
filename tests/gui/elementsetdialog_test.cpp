// The element set dialog: the click rule, "Все", the presets, OK and Cancel.
#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QShowEvent>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "viewer/gui/elementsetdialog.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

// `Boxes` is indexed by element number and holds null for an element that got no box, so callers
// must expect null.
QCheckBox* Box(TDD_ObjSet* d, int e) { return d->Boxes[static_cast<std::size_t>(e)]; }

// Returns the ticked elements in ascending order, whatever the order of the clicks, so the tests
// can compare whole lists.
std::vector<int> Ticked(TDD_ObjSet* d) {
  std::vector<int> out;
  for (int e = 0; e < ElementSet::Size; ++e)
    if (Box(d, e) && Box(d, e)->isChecked()) out.push_back(e);
  return out;
}

// Shows the dialog, lets `act` work on it, then closes it with OK (or Cancel).
ElementSet RunDialog(ElementSet picked, const ElementSet& offered, int kind, int limit,
               std::function<void(TDD_ObjSet*)> act, bool ok = true) {
  EnsureGuiApp();
  TDD_ObjSet dialog;
  // ShowSetDialog works on the dialog behind this global pointer. The dialog lives on this
  // function's stack, so the pointer has to be cleared before returning.
  ObjSetDialog = &dialog;
  // Must be registered before ShowSetDialog, which does not return until the dialog is closed.
  AnswerNextModal([&](QWidget* w) {
    auto* d = qobject_cast<TDD_ObjSet*>(w);
    ASSERT_EQ(d, &dialog);
    act(d);
    (ok ? d->BitBtn1 : d->BitBtn2)->click();
  });
  // Updates `picked` in place on OK and leaves it alone on Cancel; the caller gets this local copy
  // back.
  ShowSetDialog(picked, offered, "Caption", kind, limit);
  ObjSetDialog = nullptr;
  return picked;
}

using V = std::vector<int>;

TEST(ObjSetDialogTest, ShownAgainWhileOpenItKeepsItsBoxesAndTicks) {
  // A restore from the task bar shows the open window again: the boxes are built once per
  // opening, and what the user ticked stays.
  const ElementSet picked = RunDialog({0}, ElementSet::Range(0, 9), 0, 10, [](TDD_ObjSet* d) {
    const auto boxes = d->Panel2->findChildren<QCheckBox*>().size();
    EXPECT_EQ(boxes, 10);
    Box(d, 5)->click();
    for (int i = 0; i < 2; ++i) {
      // Sends the show event straight to the open dialog, as a restored window would get it. Boxes
      // built a second time would double the child count and lose the tick on 5.
      QShowEvent again;
      QCoreApplication::sendEvent(d, &again);
    }
    EXPECT_EQ(d->Panel2->findChildren<QCheckBox*>().size(), boxes);
    EXPECT_EQ(Ticked(d), V({0, 5}));
  });
  EXPECT_TRUE(picked.Has(5));
  // The next opening builds its boxes afresh.
  RunDialog({}, ElementSet::Range(0, 3), 0, 10, [](TDD_ObjSet* d) {
    EXPECT_EQ(d->Panel2->findChildren<QCheckBox*>().size(), 4);
  });
}

TEST(ObjSetDialogTest, LimitOneBehavesAsRadioButtonsThatKeepOneTicked) {
  const ElementSet picked = RunDialog({0}, ElementSet::Range(0, 9), 0, 1, [](TDD_ObjSet* d) {
    EXPECT_EQ(d->windowTitle(), "Caption");
    EXPECT_FALSE(d->BitBtn4->isEnabled());
    EXPECT_FALSE(d->BitBtn3->isEnabled());
    // At the limit of one, a click on another box moves the tick: 0 goes out as 4 comes in.
    Box(d, 4)->click();
    EXPECT_EQ(Ticked(d), V({4}));
    Box(d, 4)->click();  // unticking the only box ticks the first offered one
    EXPECT_EQ(Ticked(d), V({0}));
    Box(d, 6)->click();
  });
  EXPECT_EQ(picked, ElementSet({6}));
}

TEST(ObjSetDialogTest, AllAndPresetsCountEveryTickAndNeverPassTheLimit) {
  RunDialog({}, ElementSet::Range(0, 9), 0, 10, [](TDD_ObjSet* d) {
    d->BitBtn4->click();
    EXPECT_EQ(Ticked(d).size(), 10u);
    d->BitBtn3->click();
    EXPECT_TRUE(Ticked(d).empty());
  });
  // Boxes ticked before count as well: the earlier picks stay, the limit holds.
  RunDialog({8, 9}, ElementSet::Range(0, 9), 0, 3, [](TDD_ObjSet* d) {
    EXPECT_TRUE(d->BitBtn4->isEnabled());
    d->BitBtn4->click();
    // Two of the three places are taken by 8 and 9. The fill runs from the lowest element, so only
    // 0 still fits.
    EXPECT_EQ(Ticked(d), V({0, 8, 9}));
  });
  const ElementSet offered = ElementSet::Range(0, 9) | ElementSet::Range(18, 29);
  RunDialog({18}, offered, 0, 5, [](TDD_ObjSet* d) {
    d->SpeedButton1->click();  // "Планеты" pressed
    // Element 18 already uses one of the five places, which leaves room for the first four planets
    // only.
    EXPECT_EQ(Ticked(d), V({0, 1, 2, 3, 18}));
    d->SpeedButton1->click();  // released: the planets go again
    EXPECT_EQ(Ticked(d), V({18}));
    d->SpeedButton2->click();  // "Кард Кусп"
    // Every third element from 18 on. As 18 was ticked before, the preset adds three, and the four
    // ticks stay within the limit of five.
    EXPECT_EQ(Ticked(d), V({18, 21, 24, 27}));
  });
}

TEST(ObjSetDialogTest, OkKeepsOnlyOfferedTicksAndCancelChangesNothing) {
  // The two sets differ on purpose: 5 is picked but not offered, and 12 is offered but gets no
  // box. OK therefore drops 5 and returns {1, 2}, while Cancel returns {1, 5} with the 5 still in
  // it.
  const ElementSet offered{0, 1, 2, 12};
  const ElementSet before{1, 5};
  EXPECT_EQ(RunDialog(before, offered, 0, 10, [](TDD_ObjSet* d) {
              EXPECT_EQ(Box(d, 12), nullptr) << "object 12 is never computed";
              EXPECT_EQ(Box(d, 5), nullptr);
              EXPECT_TRUE(Box(d, 1)->isChecked());
              Box(d, 2)->click();
            }),
            ElementSet({1, 2}));
  EXPECT_EQ(RunDialog(before, offered, 0, 10, [](TDD_ObjSet* d) { Box(d, 2)->click(); }, false), before);
}

TEST(ObjSetDialogTest, CaptionsAndQuickSelectButtonsByKind) {
  // `kind` chooses the captions and the quick-select buttons. For kind 0 the buttons stay in view,
  // but the second and third are disabled when only 0 to 9 are offered; with 18 to 29 offered as
  // well, the preset test above can press the second.
  RunDialog({}, ElementSet::Range(0, 9), 0, 10, [](TDD_ObjSet* d) {
    EXPECT_EQ(d->BitBtn4->text(), QString::fromUtf8("Все"));
    EXPECT_EQ(d->BitBtn3->text(), QString::fromUtf8("Очистка"));
    EXPECT_EQ(Box(d, 0)->text(), QString::fromUtf8("Солнце"));
    EXPECT_EQ(d->SpeedButton1->text(), QString::fromUtf8("Планеты"));
    EXPECT_TRUE(d->SpeedButton1->isEnabled());
    EXPECT_FALSE(d->SpeedButton2->isEnabled());
    EXPECT_FALSE(d->SpeedButton3->isEnabled());
  });
  RunDialog({}, ElementSet::Range(1, 12), 2, 12, [](TDD_ObjSet* d) {
    EXPECT_EQ(Box(d, 1)->text(), QString::fromUtf8("Овен"));
    // Hidden and not just disabled. The dialog is open while this runs, so isVisible reports the
    // buttons' own state.
    EXPECT_FALSE(d->SpeedButton1->isVisible());
    EXPECT_FALSE(d->SpeedButton2->isVisible());
    EXPECT_FALSE(d->SpeedButton3->isVisible());
  });
  RunDialog({}, ElementSet::Range(1, 12), 3, 12, [](TDD_ObjSet* d) {
    EXPECT_EQ(Box(d, 1)->text(), "VUR");
    EXPECT_EQ(Box(d, 10)->text(), "MC");
    EXPECT_EQ(d->SpeedButton3->text(), "Cadent");
    d->SpeedButton1->click();
    // Every third house from 1, the same step as the cusp preset of kind 0, but numbered from 1
    // instead of 18.
    EXPECT_EQ(Ticked(d), V({1, 4, 7, 10}));
  });
  RunDialog({}, ElementSet::Range(1, 24), 1, 24, [](TDD_ObjSet* d) {
    EXPECT_EQ(d->SpeedButton1->text(), QString::fromUtf8("Мажор"));
    EXPECT_FALSE(d->SpeedButton3->isVisible());
    d->SpeedButton2->click();
    EXPECT_EQ(Ticked(d), V({6, 7, 8, 9}));
  });
}

TEST(ObjSetDialogTest, BoxesFillColumnsFromTheTop) {
  RunDialog({}, ElementSet::Range(0, 9) | ElementSet::Range(15, 39), 0, 40, [](TDD_ObjSet* d) {
    // Repeats the dialog's own arithmetic: two pixels of the panel height are kept free and the
    // rest is divided by the row height. The lower bound of 1 covers a panel lower than one row.
    const int perColumn = std::max(1, (d->Panel2->height() - 2) / d->RowHeight);
    // 35 boxes are offered, 10 and 25. If one column could hold them all there would be no second
    // one to check, and the search below would run to its end. A failure leaves only this lambda;
    // RunDialog still clicks OK.
    ASSERT_LT(perColumn, 35);
    EXPECT_EQ(Box(d, 0)->pos(), QPoint(1, 1));
    EXPECT_EQ(Box(d, 1)->pos(), QPoint(1, 1 + d->RowHeight));
    // The box after the last of the first column starts the second.
    int e = 0, k = 0;
    for (; e < 40; ++e) {
      // Elements 10 to 14 have no box and take no place in the column. With 12 boxes to a column,
      // the first would hold 0 to 9, 15 and 16, and `e` would stop at 17.
      if (!Box(d, e)) continue;
      if (k++ == perColumn) break;
    }
    EXPECT_EQ(Box(d, e)->pos(), QPoint(1 + d->ColumnWidth, 1));
  });
}

}  // namespace
}  // namespace orva
