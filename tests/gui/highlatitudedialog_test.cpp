// The high-latitude house system dialog.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/gui/highlatitudedialog.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

TEST(AfterPolarDialogTest, OffersTheFiveSystemsAndReturnsTheChoice) {
  EnsureGuiApp();
  // Filled while the dialog is open and compared after it has closed.
  QStringList items;
  QString caption, label;
  AnswerNextModal([&](QWidget* w) {
    auto* d = qobject_cast<TDD_AfterPolar*>(w);
    ASSERT_NE(d, nullptr);
    caption = d->windowTitle();
    label = d->Label1->text();
    for (int i = 0; i < d->ListBox1->count(); ++i) items << d->ListBox1->item(i)->text();
    // The last row is selected on opening, so OK without a choice returns 9, as the end of the
    // test shows.
    EXPECT_EQ(d->ListBox1->currentRow(), 4);
    d->ListBox1->setCurrentRow(1);
    d->BitBtn1->click();
  });
  // The result is the row number plus 5: row 1 gives 6 and row 4 gives 9. Cancel gives -1, which
  // no row can produce.
  EXPECT_EQ(ShowAfterPolarDialog(), 6);
  EXPECT_EQ(items, QStringList({"30-VUR", "30-MC", "SOLAR", "30-EP", "1 DAY - 12 EP"}));
  EXPECT_EQ(caption, QString::fromUtf8("Система Домов"));
  EXPECT_EQ(label, QString::fromUtf8("На высоких широтах мы рекомендуем Вам использовать одну из "
                                     "нижеперечисленных систем Домов"));

  // A handler answers one dialog, so each further call needs its own, registered before the dialog
  // opens.
  AnswerNextModal([](QWidget* w) { static_cast<TDD_AfterPolar*>(w)->BitBtn2->click(); });
  EXPECT_EQ(ShowAfterPolarDialog(), -1);
  AnswerNextModal([](QWidget* w) { static_cast<TDD_AfterPolar*>(w)->BitBtn1->click(); });
  EXPECT_EQ(ShowAfterPolarDialog(), 9);
}

}  // namespace
}  // namespace orva
