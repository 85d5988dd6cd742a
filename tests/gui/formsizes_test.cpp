// The diagram window, the picture dialog and the rulership dialog at their created sizes, with
// this machine's fonts: the sizes of their layouts, every control inside, no text cut.
#include <memory>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/gui/platform.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "form_fit.h"
#include "viewer/diagram_fixture.h"
#include "viewer/gui/pictureexport.h"
#include "viewer/gui/rulershipdialog.h"
#include "viewer/gui/timediagram.h"
#include "viewer/timediagramlayout.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

// T counts centuries, so the 0.0 and 1.0 passed below span one century.
MomentRecord MomentAt(double T) {
  MomentRecord m;
  CenturiesToMoment(m, T);
  return m;
}

class FormSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    // The static makes the font register once per process, while the assertion runs for each test.
    // If loading failed, every test stops here before its body, since sizes measured with another
    // font would mean nothing.
    static const bool loaded = QFontDatabase::addApplicationFont(QString(ORVA_DATA_DIR) + "/OrvaFont.ttf") >= 0;
    ASSERT_TRUE(loaded);
    ResetSettings();
    ResetPictureSettings();
    platform_.fontFamilies = {"OrvaFont"};
  }
  // The picture test adds a recent size to settings that outlive the dialog, so they are reset
  // here too and cannot leak into a later test.
  void TearDown() override { ResetPictureSettings(); }
  // Shows the form with the program's font and settles its layout.
  static void Show(QWidget& form) {
    // The font goes in before the form is shown, and the pending events are then run, so that
    // sizes are read only after the layout has settled.
    form.setFont(QApplication::font());
    form.show();
    QApplication::processEvents();
  }

  FakePlatform platform_;
  // Built from platform_, so it must stay declared after it: members are destroyed in reverse
  // order, and this one has to go first.
  ScopedPlatform scoped_{platform_};
};

TEST_F(FormSizeTest, TheDiagramWindowHoldsItsTopRowAtItsSize) {
  auto scans = testing::ShippedTechniques();
  scans->Items(0).Use = true;
  LineList lines;
  lines.push_back(testing::SpanLine(&scans->Items(0), {{10, 20}}));
  TWOrvaS_Diagr w(*scans, lines, MomentAt(0.0), MomentAt(1.0));
  Show(w);
  EXPECT_EQ(w.size(), QSize(736, 590));
  EXPECT_EQ(CutOrOutside(&w), QStringList());
  // The read-out of any day of the week fits.
  for (int day = 0; day < 7; ++day) {
    // The pointer stays one pixel inside the left edge and moves down in steps of 40, from 0 to
    // 240.
    w.PaintBox1MouseMove(w.RowsArea.Left + 1, w.RowsArea.Top + day * 40);
    EXPECT_EQ(CutOrOutside(&w), QStringList()) << w.StaticText1->text().toStdString();
  }
  EXPECT_EQ(w.Label1->text(), QString::fromUtf8("Количество линий"));
}

TEST_F(FormSizeTest, ThePictureDialogHoldsTheLongestSizeAndShortensALongFileName) {
  AddRecentPictureSize(10000, 10000);
  TDD_Picture d;
  d.ShowFileName("Picture.bmp");
  Show(d);
  EXPECT_EQ(d.size(), QSize(315, 189));
  // TextRoom measures only the current entry of a combo box, so the fit check below covers the
  // longest size only while that entry is selected.
  ASSERT_EQ(d.ComboBox1->currentText(), "W=10000  H=10000");
  EXPECT_EQ(CutOrOutside(&d), QStringList());
  EXPECT_EQ(d.BitBtn3->text(), "Picture.bmp");

  const QString longName = "the diagram of the whole history from 2026 to 2076.BMP";
  d.ShowFileName(longName);
  QApplication::processEvents();
  EXPECT_EQ(d.size(), QSize(315, 189)) << "a long name does not widen the dialog";
  EXPECT_NE(d.BitBtn3->text(), longName);
  // U+2026 is the ellipsis that marks the shortened name; the tool tip keeps the full one.
  EXPECT_TRUE(d.BitBtn3->text().contains(QChar(0x2026)));
  EXPECT_EQ(d.BitBtn3->toolTip(), longName);
  EXPECT_EQ(CutOrOutside(&d), QStringList());
}

TEST_F(FormSizeTest, TheRulershipDialogHoldsItsColumnsAtItsSize) {
  TDD_Rules d;
  Show(d);
  EXPECT_EQ(d.size(), QSize(585, 166));
  EXPECT_EQ(CutOrOutside(&d), QStringList());
  // The widest preset entries of every sign.
  for (int sign = 0; sign < 12; ++sign) {
    d.ComboBox2->setCurrentIndex(sign);
    for (QPushButton* b : {d.BitBtn6, d.BitBtn7, d.BitBtn8, d.BitBtn9, d.BitBtn10})
      EXPECT_GE(b->width(), TextRoom(b)) << "sign " << sign + 1 << " " << b->objectName().toStdString();
  }
}

}  // namespace
}  // namespace orva
