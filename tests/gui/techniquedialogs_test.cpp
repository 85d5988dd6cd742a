// The technique list, aspect set and orb table dialogs, driven through their show functions.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/aspects.h"
#include "core/gui/platform.h"
#include "core/gui/sexagesimaledits.h"
#include "core/settings.h"
#include "viewer/gui/aspectsetdialog.h"
#include "viewer/gui/objectmaskdialog.h"
#include "viewer/gui/orbtabledialog.h"
#include "viewer/gui/techniquelistdialog.h"
#include "viewer/gui/techniquerows.h"
#include "viewer/techniques.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// Every test gets its own copy of the 21 shipped techniques, loaded afresh, so edits written by
// one dialog test do not reach the next. StopKeyFlag is global and survives the fixture, which is
// why it is cleared both before and after.
class TechniqueDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ResetSettings();
    StopKeyFlag = 0;
    ASSERT_TRUE(scans_.LoadFromFile(std::string(ORVA_DATA_DIR) + "/OrvaS.scn"));
    ASSERT_EQ(scans_.Count(), 21);
  }
  void TearDown() override { StopKeyFlag = 0; }
  // Gives the first technique of the kind, or -1 if there is none; callers check for -1 before
  // using the result as an index.
  int IndexOfKind(int kind) const {
    for (int i = 0; i < scans_.Count(); ++i)
      if (scans_.Items(i).Params.Kind == kind) return i;
    return -1;
  }
  FakePlatform platform_;
  ScopedPlatform scoped_{platform_};
  TScanList scans_;
};

// ------------------------------------------------------------- technique list ---

TEST_F(TechniqueDialogsTest, ListShowsOneRowPerTechniqueWithTheVisibilitiesOfItsKind) {
  const int point = IndexOfKind(skMovingPoint), arc = IndexOfKind(skPlanetArc);
  ASSERT_GE(point, 0);
  ASSERT_GE(arc, 0);
  // The handler is registered before EditScanList because that call blocks until the list closes,
  // and each handler must therefore end by closing its dialog. Capturing locals by reference works
  // for the same reason: they are still alive while the handler runs.
  AnswerNextModalAs<TScDlg>([&](TScDlg* d) {
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Арсенал Разворотов"));
    ASSERT_EQ(d->Rows.size(), 21u);
    for (int i = 0; i < 21; ++i) {
      TRaswStatus* row = d->Rows[static_cast<std::size_t>(i)];
      const TScan& scan = scans_.Items(i);
      EXPECT_EQ(row->ScanNum, i);
      EXPECT_EQ(row->y(), i * 23);
      EXPECT_EQ(row->UseScanning(), scan.Use);
      // Box positions and Situation elements are numbered differently: box 1 stands for element 2,
      // and in the OK test below box 3 stands for element 5. Adding one to the position does not
      // work for every box.
      EXPECT_EQ(row->Option(1), scan.Situation.Has(2));
      EXPECT_EQ(row->ObjButton->isHidden(), scan.Params.Kind == skMovingPoint) << i;
      EXPECT_EQ(row->OptionBoxes[1]->isHidden(), !ScanHasExtraSeries(scan.Params)) << i;
      // Compares two truth values, so it covers both directions: a technique in use must have a
      // red name, and one not in use must not.
      EXPECT_EQ(row->UseBox->palette().color(QPalette::WindowText) == QColor(255, 0, 0), scan.Use);
    }
    EXPECT_EQ(d->Panel3->height(), 21 * 23);
    // Every name shows whole, and the whole row is reachable: it lies on the rows' panel, which
    // fits the scroll box or scrolls far enough (on a narrow screen).
    for (TRaswStatus* row : d->Rows) {
      EXPECT_GE(row->UseBox->width(), row->UseBox->sizeHint().width()) << row->Caption().toStdString();
      EXPECT_LE(row->x() + row->OptionBoxes[7]->geometry().right(), d->Panel3->width());
    }
    // This is the part of the panel that the viewport cannot show at once, negative when
    // everything fits. With a panel 800 wide and a viewport of 700, the scroll bar has to reach at
    // least 100.
    const int hidden = d->Panel3->width() - d->ScrollBox1->viewport()->width();
    EXPECT_LE(hidden, std::max(0, d->ScrollBox1->horizontalScrollBar()->maximum()));
    d->BitBtn2->click();
  });
  EditScanList(QFont(), scans_, 0, nullptr);

  // Mode 2 shows only the buttons; mode 3 only the Objects button.
  for (int mode : {2, 3}) {
    AnswerNextModalAs<TScDlg>([&](TScDlg* d) {
      TRaswStatus* row = d->Rows[0];
      EXPECT_EQ(row->AspButton->isHidden(), mode == 3);
      EXPECT_EQ(row->OrbButton->isHidden(), mode == 3);
      for (QCheckBox* b : row->OptionBoxes) EXPECT_TRUE(b->isHidden());
      // Row 1 stands for the rows that are not current, which holds only while the planet arc
      // technique is not at index 1 in the shipped file.
      EXPECT_TRUE(d->Rows[static_cast<std::size_t>(1)]->UseBox->font().italic() == false);
      EXPECT_TRUE(d->Rows[static_cast<std::size_t>(arc)]->UseBox->font().italic()) << "the current one";
      d->BitBtn2->click();
    });
    EditScanList(QFont(), scans_, mode, &scans_.Items(arc));
  }
}

TEST_F(TechniqueDialogsTest, ListOkWritesUseAndOptionsAndDropsUnknownOptions) {
  TScan& t = scans_.Items(0);
  // Elements 1 and 9 survive the OK, while 3 and 10 match no box and are dropped. The click on box
  // 3 adds 5, so {1, 3, 9, 10} becomes {1, 5, 9}.
  t.Situation = ElementSet{1, 3, 10, 9};
  const bool before = scans_.Items(5).Use;
  AnswerNextModalAs<TScDlg>([&](TScDlg* d) {
    d->Rows[0]->OptionBoxes[3]->click();  // "Sign"
    d->Rows[5]->UseBox->click();
    d->BitBtn1->click();
  });
  EditScanList(QFont(), scans_, 0, nullptr);
  EXPECT_EQ(t.Situation, (ElementSet{1, 5, 9}));
  EXPECT_EQ(scans_.Items(5).Use, !before);

  // Cancel writes nothing.
  AnswerNextModalAs<TScDlg>([&](TScDlg* d) {
    // Both clicks would change something if they were written: the use of technique 5 would flip
    // back and element 1 would go.
    d->Rows[5]->UseBox->click();
    d->Rows[0]->OptionBoxes[0]->click();
    d->BitBtn2->click();
  });
  EditScanList(QFont(), scans_, 0, nullptr);
  EXPECT_EQ(t.Situation, (ElementSet{1, 5, 9}));
  EXPECT_EQ(scans_.Items(5).Use, !before);
}

TEST_F(TechniqueDialogsTest, SubDialogsWriteAtOnceAndTheListsCancelKeepsThat) {
  TScan& t = scans_.Items(2);
  AnswerNextModalAs<TScDlg>([&](TScDlg* d) {
    // Each sub-dialog's handler is registered inside the list's handler, directly before the click
    // that opens that dialog. Registering answers the next modal window only, so setting up all
    // three in advance would not keep them in step with the clicks.
    AnswerNextModalAs<TSSc_Orb>([](TSSc_Orb* o) {
      // Row 0 and column 0 of the grid hold headings, so cell (1, 1) is ScanOrbTable[0][0]. The
      // decimal comma is read like a point.
      o->SetCell(1, 1, "3,5");
      o->BitBtn1->click();
    });
    d->Rows[2]->OrbButton->click();
    AnswerNextModalAs<TTD_Aspect>([&t](TTD_Aspect* a) {
      EXPECT_EQ(a->windowTitle(), QString::fromStdString(t.Params.Name));
      a->SetItemTicked(6, true);
      a->OKBtn->click();
    });
    d->Rows[2]->AspButton->click();
    AnswerNextModalAs<TTD_OMaska>([&t](TTD_OMaska* m) {
      EXPECT_EQ(m->windowTitle(), QString::fromStdString(t.Params.Name));
      EXPECT_FALSE(m->BitBtn1->isEnabled()) << "no formula editor for a technique's mask";
      // The row's index is also the object's index in the mask, and "Used" is stored as 1, which
      // is what Maska[7] is checked for below.
      m->ObjStatusButton[7]->UsedButton->click();
      m->OKBtn->click();
    });
    d->Rows[2]->ObjButton->click();
    // The list is cancelled after all three sub-dialogs were confirmed. Their values reach the
    // technique when each of them closes, so this has nothing to take back.
    d->BitBtn2->click();
  });
  EditScanList(QFont(), scans_, 0, nullptr);
  EXPECT_EQ(t.ScanOrbTable[0][0], 3.5);
  EXPECT_TRUE(t.Aspects.Has(6));
  EXPECT_EQ(t.Maska[7], 1);
}

TEST_F(TechniqueDialogsTest, RowsBeyondTheTwoHundredFiftySixthEditTheirOwnTechnique) {
  const fs::path file = fs::temp_directory_path() / ("orva_many_" + std::to_string(::getpid()) + ".scn");
  {
    std::ofstream out(file);
    // The sections carry no orb values, so each technique starts with the default orb, 1.0 in the
    // first cell. That is the value technique 1 must still have at the end.
    for (int i = 0; i < 300; ++i)
      out << "[T" << i << "]\nName=T" << i << "\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\n"
          << "AdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n";
  }
  TScanList many;
  ASSERT_TRUE(many.LoadFromFile(file.string()));
  fs::remove(file);
  ASSERT_EQ(many.Count(), 300);
  AnswerNextModalAs<TScDlg>([](TScDlg* d) {
    ASSERT_EQ(d->Rows.size(), 300u);
    AnswerNextModalAs<TSSc_Orb>([](TSSc_Orb* o) {
      o->SetCell(1, 1, "7");
      o->BitBtn1->click();
    });
    // 257 is 1 modulo 256. A row number kept in one byte would send this edit to technique 1, so
    // the test checks both that 257 received the 7 and that 1 did not.
    d->Rows[257]->OrbButton->click();
    d->BitBtn1->click();
  });
  EditScanList(QFont(), many, 0, nullptr);
  EXPECT_EQ(many.Items(257).ScanOrbTable[0][0], 7.0);
  EXPECT_EQ(many.Items(1).ScanOrbTable[0][0], 1.0);
}

TEST_F(TechniqueDialogsTest, StopKeysSetTheStopFlag) {
  // The Cyrillic letter sits on the same key as the Latin x in the Russian layout, so the stop key
  // works in either layout and in both cases. The "y" is the counterexample that must leave the
  // flag at 0.
  for (const char* key : {"x", "X", "ч", "Ч", "y"}) {
    StopKeyFlag = 0;
    AnswerNextModalAs<TScDlg>([key](TScDlg* d) {
      // The key code is unknown on purpose, so the row can recognise the key only by its text.
      QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(key));
      QApplication::sendEvent(d->Rows[0], &e);
      d->BitBtn2->click();
    });
    EditScanList(QFont(), scans_, 0, nullptr);
    EXPECT_EQ(StopKeyFlag.load(), std::string(key) == "y" ? 0 : 1) << key;
  }
}

// ------------------------------------------------------------------ aspect set ---

TEST_F(TechniqueDialogsTest, AspectSetShowsTicksGroupsAndDropsAspectsBeyondTheTable) {
  // Traced: 1 to 5 fill the major group; unticking 2 removes it, the quint box adds 10 to 13, 14
  // stays as it was, and 30 has no row in the list and disappears on OK.
  ElementSet set{1, 2, 3, 4, 5, 14, 30};
  bool ok = false;
  AnswerNextModalAs<TTD_Aspect>([](TTD_Aspect* a) {
    EXPECT_EQ(a->windowTitle(), "Caption");
    ASSERT_EQ(a->CheckListBox1->count(), AspectCount);
    // The list counts from 0 and AspectTable from 1, so item 0 shows entry 1. ItemTicked and
    // SetItemTicked take the aspect's number, not the list position.
    EXPECT_EQ(a->CheckListBox1->item(0)->text().toStdString(), AspectTable[1].Label);
    EXPECT_TRUE(a->CheckBoxMajor->isChecked());
    EXPECT_FALSE(a->CheckBoxMinor->isChecked());
    EXPECT_FALSE(a->CheckBoxAll->isChecked());
    EXPECT_EQ(a->OKBtn->text(), QString::fromUtf8("Ввод"));
    EXPECT_EQ(a->LabelStandart->text(), QString::fromUtf8("Стандартные наборы"));
    EXPECT_TRUE(a->ItemTicked(14));
    a->CheckBoxKvint->click();  // ticks 10..13
    a->SetItemTicked(2, false);  // single ticks leave the groups alone
    EXPECT_TRUE(a->CheckBoxMajor->isChecked());
    a->OKBtn->click();
  });
  EXPECT_FALSE(ok);
  ok = EditAspectSet("Caption", set, QFont());
  EXPECT_TRUE(ok);
  EXPECT_EQ(set, (ElementSet{1, 3, 4, 5, 10, 11, 12, 13, 14}));

  // "Все" ticks every aspect and the four groups; unticking it clears them all again.
  set = ElementSet{30};
  AnswerNextModalAs<TTD_Aspect>([](TTD_Aspect* a) {
    a->CheckBoxAll->click();
    for (int k = 1; k <= AspectCount; ++k) EXPECT_TRUE(a->ItemTicked(k)) << k;
    EXPECT_TRUE(a->CheckBoxKarm->isChecked());
    a->CheckBoxAll->click();
    for (int k = 1; k <= AspectCount; ++k) EXPECT_FALSE(a->ItemTicked(k)) << k;
    EXPECT_FALSE(a->CheckBoxMajor->isChecked());
    // Leaves a group ticked before cancelling, so the unchanged set afterwards shows that a real
    // change was thrown away.
    a->CheckBoxKarm->click();
    a->CancelBtn->click();
  });
  EXPECT_FALSE(EditAspectSet("", set, QFont()));
  EXPECT_EQ(set, ElementSet{30}) << "Cancel keeps even an aspect beyond the table";
}

// ------------------------------------------------------------------- orb table ---

class OrbDialogTest : public TechniqueDialogsTest {
 protected:
  void SetUp() override {
    TechniqueDialogsTest::SetUp();
    TScan& t = scans_.Items(0);
    // The cells hold 1.27 to 6.27 in the first row and 2.27 to 7.27 in the second. With one
    // decimal shown, 1.27 reads 1.3, so any cell wrongly read back from its text would show up as
    // a changed value. The -1 marks an orb that does not apply and is shown as "**".
    for (int g = 0; g < 2; ++g)
      for (int n = 0; n < 6; ++n) t.ScanOrbTable[g][n] = 1.27 + g + n;
    t.ScanOrbTable[1][4] = -1;
  }
  TScan& Scan() { return scans_.Items(0); }
};

TEST_F(OrbDialogTest, ShowsTheOrbsAndKeepsUneditedCellsExactly) {
  // Copies the plain array, which could not be compared with == by itself; the copy is taken
  // before the dialog can write to the technique.
  const auto before = std::to_array(Scan().ScanOrbTable[0]);
  AnswerNextModalAs<TSSc_Orb>([](TSSc_Orb* o) {
    EXPECT_EQ(o->windowTitle(), "Orb");
    EXPECT_EQ(o->Cell(0, 1), "Geo Long");
    EXPECT_EQ(o->Cell(0, 6), "Sidereal");
    EXPECT_EQ(o->Cell(1, 0), "H=1");
    EXPECT_EQ(o->Cell(2, 0), "H>1");
    EXPECT_EQ(o->Cell(1, 1), QString::fromUtf8(" 1.3°"));
    EXPECT_EQ(o->Cell(2, 5), "**");
    o->SetCell(2, 1, "2,5");
    o->SetCell(2, 2, QString::fromUtf8(" 2.5 °"));
    o->BitBtn1->click();
  });
  EditOrbTable(QFont(), Scan());
  EXPECT_EQ(std::to_array(Scan().ScanOrbTable[0]), before) << "cells left alone keep 1.27 and the like";
  EXPECT_EQ(Scan().ScanOrbTable[1][0], 2.5);
  EXPECT_EQ(Scan().ScanOrbTable[1][1], 2.5);
  EXPECT_EQ(Scan().ScanOrbTable[1][4], -1);
  EXPECT_TRUE(platform_.messages.empty());
}

TEST_F(OrbDialogTest, RefusesCellsThatHoldNoOrb) {
  const auto before = std::to_array(Scan().ScanOrbTable[1]);
  // The cases are plain text, a huge number, an empty cell, a negative value, one degree more than
  // a half circle, and "nan". The last needs its own care, because every ordering comparison with
  // a NaN is false and a simple range test would let it pass.
  for (const char* bad : {"abc", "1e10", "", "-2", "181", "nan"}) {
    platform_.messages.clear();
    bool closed = true;
    AnswerNextModalAs<TSSc_Orb>([&](TSSc_Orb* o) {
      // A valid edit in the other row: it must be discarded together with the bad cell, so [0][2]
      // keeps 3.27 and does not become 4.
      o->SetCell(1, 3, "4");
      o->SetCell(2, 3, QString::fromUtf8(bad));
      o->BitBtn1->click();
      // Read before the Cancel click, which closes the dialog in any case. Since closed starts as
      // true, the test also fails if the dialog never came up.
      closed = !o->isVisible();
      o->BitBtn2->click();
    });
    EditOrbTable(QFont(), Scan());
    EXPECT_FALSE(closed) << bad;
    ASSERT_EQ(platform_.messages.size(), 1u) << bad;
    EXPECT_TRUE(platform_.messages[0].text.contains("R Vur")) << platform_.messages[0].text.toStdString();
    EXPECT_EQ(std::to_array(Scan().ScanOrbTable[1]), before) << bad;
    EXPECT_EQ(Scan().ScanOrbTable[0][2], 1.27 + 2) << "nothing of a refused table is written";
  }
  // "**" is the orb that does not apply.
  AnswerNextModalAs<TSSc_Orb>([](TSSc_Orb* o) {
    // The blanks around the stars are ignored, and the cell is stored as -1.
    o->SetCell(2, 3, " ** ");
    o->BitBtn1->click();
  });
  EditOrbTable(QFont(), Scan());
  EXPECT_EQ(Scan().ScanOrbTable[1][2], -1);
}

TEST_F(OrbDialogTest, SetAllWritesEveryApplicableCellExactly) {
  AnswerNextModalAs<TSSc_Orb>([](TSSc_Orb* o) {
    // The edit's value is degrees with the minutes as decimals, not a decimal fraction: 3.3 means
    // 3 + 30/60 = 3.5, and 1.2 means 1 + 20/60 = 4/3.
    o->HEditMask1->SetValue(3.3);  // 3°30'
    o->BitBtn3->click();
    EXPECT_EQ(o->Cell(1, 1), QString::fromUtf8(" 3.5°"));
    EXPECT_EQ(o->Cell(2, 5), "**");
    o->HEditMask1->SetValue(1.2);  // 1°20' shows as 1.3
    o->BitBtn3->click();
    EXPECT_EQ(o->Cell(2, 6), QString::fromUtf8(" 1.3°"));
    o->BitBtn1->click();
  });
  // The second use of BitBtn3 overwrote the 3.5 everywhere. The cells show 1.3 but must store 4/3,
  // so the full value has to travel beside the text; cell [1][4] keeps its -1.
  EditOrbTable(QFont(), Scan());
  for (int g = 0; g < 2; ++g)
    for (int n = 0; n < 6; ++n)
      EXPECT_DOUBLE_EQ(Scan().ScanOrbTable[g][n], g == 1 && n == 4 ? -1 : 4.0 / 3.0) << g << n;
}

TEST(OrbValues, ParseAndShow) {
  double v = 0;
  EXPECT_TRUE(ParseOrbValue("2,5", v));
  EXPECT_EQ(v, 2.5);
  EXPECT_TRUE(ParseOrbValue("2.5", v));
  EXPECT_EQ(v, 2.5);
  EXPECT_FALSE(ParseOrbValue("x", v));
  EXPECT_EQ(OrbCellText(-1), "**");
  // The number is padded to four characters: 12.3 fills them, while 1.27 comes out with a leading
  // blank, as the dialog test above expects.
  EXPECT_EQ(OrbCellText(12.26), QString::fromUtf8("12.3°"));
}

}  // namespace
}  // namespace orva
