// The object mask dialog with its saved masks, and the planetary picture editor.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/aspects.h"
#include "core/conv.h"
#include "core/glyphs.h"
#include "core/gui/platform.h"
#include "core/gui/sexagesimaledits.h"
#include "core/ini.h"
#include "core/settings.h"
#include "viewer/gui/objectmaskdialog.h"
#include "viewer/gui/planetarypicturedialog.h"
#include "viewer/gui/techniquerows.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;


// Works the object mask dialog, its named masks in Maska.msk and the formula editor behind it. A
// mask holds one state per object: 0 is unused, 1 used and 9 used without aspects; MaskOf builds
// one, and an index in both lists ends as 9. Run opens the dialog on a mask, lets a callback press
// its buttons and returns the mask the caller is left with. The mask and the formula change only
// on OK, whereas saving or erasing a named mask reaches the file at once, even if the dialog is
// then cancelled. The formula is shared by the whole process, so the fixture resets it around each
// test.
ObjectMask MaskOf(std::initializer_list<int> used, std::initializer_list<int> noAspects = {}) {
  ObjectMask m{};
  for (int i : used) m[static_cast<std::size_t>(i)] = 1;
  for (int i : noAspects) m[static_cast<std::size_t>(i)] = 9;
  return m;
}

class ObjectMaskDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ResetSettings();
    ResetFormulaString();
    folder_ = FreshTestFolder("orva_mask");
    // The dialog looks for Maska.msk in the program folder, so this keeps the tests' masks inside
    // the temporary folder.
    SetProgramFolder(folder_.string());
  }
  void TearDown() override {
    SetProgramFolder("");
    ResetFormulaString();
    fs::remove_all(folder_);
  }
  // Opens the dialog on `mask`, lets `act` work on it and confirms (or cancels) it.
  ObjectMask Run(ObjectMask mask, std::function<void(TTD_OMaska*)> act, bool ok = true,
                 bool picture = false) {
    // Capturing by reference is fine here: the callback runs inside EditObjectMask, before Run
    // returns. The callback must leave the dialog open, since OK or Cancel is clicked after it.
    AnswerNextModalAs<TTD_OMaska>([&](TTD_OMaska* d) {
      act(d);
      (ok ? d->OKBtn : d->CancelBtn)->click();
    });
    // Edits the by-value parameter in place, so after Cancel the returned mask equals the one
    // passed in.
    EditObjectMask(mask, QFont(), "Caption objects", picture);
    return mask;
  }
  std::string MaskFile() const { return (folder_ / "Maska.msk").string(); }
  fs::path folder_;
  // Has to precede scoped_, which is built from it.
  FakePlatform platform_;
  ScopedPlatform scoped_{platform_};
};

TEST_F(ObjectMaskDialogTest, RowsShowTheMaskAndOkWritesItBack) {
  ObjectMask mask = MaskOf({0, 1, 18, 27}, {19});
  mask[12] = 7;  // objects 10..14 are not offered and pass through
  mask[5] = 5;   // a state no button stands for
  const ObjectMask result = Run(mask, [](TTD_OMaska* d) {
    EXPECT_EQ(d->windowTitle(), "Caption objects");
    EXPECT_EQ(d->BitBtn1->text(), QString::fromUtf8("Пл Фигуры"));
    EXPECT_FALSE(d->BitBtn1->isEnabled());
    EXPECT_EQ(d->OKBtn->text(), QString::fromUtf8("Ввод"));
    EXPECT_EQ(d->CheckBoxHouses->text(), QString::fromUtf8("Дома"));
    for (int o = 10; o <= 14; ++o) EXPECT_TRUE(d->ObjStatusButton[o]->isHidden()) << o;
    TObjStatusButton* sun = d->ObjStatusButton[0];
    EXPECT_FALSE(sun->isHidden());
    EXPECT_EQ(sun->Caption(), QString::fromUtf8("Солнце"));
    // 0xF000 + 91 is 0xF05B, a code in Unicode's private use area, so the caption needs the
    // program's own glyph font.
    EXPECT_EQ(sun->GlyphButton->text(), QString(QChar(0xF000 + 91)));
    EXPECT_FALSE(sun->GlyphButton->isEnabled());
    EXPECT_EQ(d->ObjStatusButton[19]->Status(), 9);
    EXPECT_EQ(d->ObjStatusButton[5]->Status(), 5);
    // The unknown state 5 must not be shown with the plus mark, as if the object were in use.
    EXPECT_FALSE(d->ObjStatusButton[5]->UsedButton->text().startsWith('+'));
    EXPECT_FALSE(d->CheckBoxPlanets->isChecked()) << "the group boxes start unticked";
    // Every row lies inside the dialog.
    for (TObjStatusButton* row : d->ObjStatusButton) EXPECT_TRUE(d->rect().contains(row->geometry()));
    d->ObjStatusButton[2]->NoAspButton->click();
  });
  // The whole mask is compared, so the odd values 7 at object 12 and 5 at object 5 must survive
  // the dialog along with the single clicked change.
  ObjectMask expected = mask;
  expected[2] = 9;
  EXPECT_EQ(result, expected);
  EXPECT_EQ(Run(mask, [](TTD_OMaska* d) { d->ObjStatusButton[2]->NoAspButton->click(); }, false), mask);
}

TEST_F(ObjectMaskDialogTest, WithoutAnyCuspThePartsEastPointAndVertexGoToo) {
  const ObjectMask result = Run(MaskOf({0, 18, 35, 36, 38, 39}), [](TTD_OMaska* d) {
    // Cusp 18 is the only one in use, so this click leaves none.
    d->ObjStatusButton[18]->NoUseButton->click();
    // Pressed after the last cusp went, yet 35 is missing from the result: the dependent objects
    // are dropped at confirmation, not at the click on the cusp.
    d->ObjStatusButton[35]->UsedButton->click();
  });
  EXPECT_EQ(result, MaskOf({0}));
  // With one cusp left they stay.
  EXPECT_EQ(Run(MaskOf({0, 19, 35}), [](TTD_OMaska*) {}), MaskOf({0, 19, 35}));
}

TEST_F(ObjectMaskDialogTest, GroupBoxesAddOnlyUnusedObjectsAndRemoveTheWholeGroup) {
  Run(MaskOf({}, {1}), [](TTD_OMaska* d) {
    d->CheckBoxPlanets->click();
    EXPECT_EQ(d->ObjStatusButton[1]->Status(), 9) << "a Moon without aspects keeps its state";
    EXPECT_EQ(d->ObjStatusButton[4]->Status(), 1);
    // Ticking the houses treats the cusps differently: 18 and 27, the first and the tenth, get
    // full use, while 22, the fifth, joins without aspects.
    d->CheckBoxHouses->click();
    EXPECT_EQ(d->ObjStatusButton[18]->Status(), 1);
    EXPECT_EQ(d->ObjStatusButton[27]->Status(), 1);
    EXPECT_EQ(d->ObjStatusButton[22]->Status(), 9);
    // Raises one cusp by hand, so the next click has to remove a state that the group box did not
    // set.
    d->ObjStatusButton[22]->UsedButton->click();
    d->CheckBoxHouses->click();  // off: all twelve cusps, also those set by hand
    for (int o = 18; o <= 29; ++o) EXPECT_EQ(d->ObjStatusButton[o]->Status(), 0) << o;
    d->CheckBoxNodes->click();
    EXPECT_EQ(d->ObjStatusButton[30]->Status(), 1);
    EXPECT_EQ(d->ObjStatusButton[31]->Status(), 9);
    // Clearing also unticks the group boxes; otherwise the next click on one would remove its
    // group instead of adding it.
    d->ButtonClearClick();
    for (TObjStatusButton* row : d->ObjStatusButton)
      if (!row->isHidden()) {
        EXPECT_EQ(row->Status(), 0);
      }
    for (QCheckBox* b : {d->CheckBoxPlanets, d->CheckBoxHouses, d->CheckBoxParses, d->CheckBoxNodes})
      EXPECT_FALSE(b->isChecked());
  });
}

TEST_F(ObjectMaskDialogTest, MasksAreSavedLoadedAndErasedByName) {
  // Save the shown mask under a name; the list then shows the file's names, the last selected.
  std::ofstream(MaskFile(), std::ios::binary) << "[Old]\r\nMASKA=0,\r\n[Zed]\r\nMASKA=1,\r\n";
  // The name loses its outer blanks, the line break and the brackets, which would clash with the
  // [section] syntax of the file.
  platform_.inputAnswers = {"  Мои [планеты]\n"};
  Run(MaskOf({0, 1}), [](TTD_OMaska* d) {
    EXPECT_EQ(d->ComboBox1->count(), 2);
    EXPECT_EQ(d->ComboBox1->currentText(), "Old");
    d->ObjStatusButton[9]->UsedButton->click();
    d->SpeedButton2->click();
    EXPECT_EQ(d->ComboBox1->count(), 3);
    // New names go to the end of the list, and the saved one is selected there.
    EXPECT_EQ(d->ComboBox1->currentText(), QString::fromUtf8("Мои планеты"));
  }, false);
  ASSERT_EQ(platform_.inputCaptions.size(), 1u);
  EXPECT_EQ(platform_.inputCaptions[0], "Name");
  // Twenty characters cover objects 0 to 9, a digit and a comma each: 0 and 1 come from the mask
  // passed in, 9 from the click.
  EXPECT_EQ(TSpecIniFile(MaskFile()).ReadString("Мои планеты", "MASKA", "").substr(0, 20), "1,1,0,0,0,0,0,0,0,1,");

  // Saving under a name that exists, in another case, replaces it: the list selects its last name.
  platform_.inputAnswers = {"old"};
  Run(MaskOf({2}), [](TTD_OMaska* d) {
    d->SpeedButton2->click();
    EXPECT_EQ(d->ComboBox1->count(), 3);
    EXPECT_EQ(d->ComboBox1->currentText(), QString::fromUtf8("Мои планеты"));
  }, false);
  // The section keeps its spelling "Old" although "old" was typed; only the value is replaced, now
  // with object 2 alone in use.
  EXPECT_EQ(TSpecIniFile(MaskFile()).ReadString("Old", "MASKA", "").substr(0, 6), "0,0,1,");

  // An empty or cancelled name saves nothing.
  const std::string before = [this] {
    std::ifstream in(MaskFile(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  // " [] " has nothing left once brackets and blanks are stripped, and the null string stands for
  // a cancelled prompt.
  platform_.inputAnswers = {" [] ", QString()};
  Run(MaskOf({2}), [](TTD_OMaska* d) {
    d->SpeedButton2->click();
    d->SpeedButton2->click();
  }, false);
  std::ifstream in(MaskFile(), std::ios::binary);
  std::stringstream now;
  now << in.rdbuf();
  EXPECT_EQ(now.str(), before);

  // Loading shows the saved states; OK takes them. "Zed" holds one value: only the Sun changes.
  const ObjectMask loaded = Run(MaskOf({}, {3, 4}), [](TTD_OMaska* d) {
    d->ComboBox1->setCurrentIndex(d->ComboBox1->findText("Zed"));
    d->SpeedButton1->click();
    // "Zed" stores just "1,", so object 0 becomes used while 3 and 4 keep the state 9 they had in
    // the dialog.
    EXPECT_EQ(d->ObjStatusButton[0]->Status(), 1);
    EXPECT_EQ(d->ObjStatusButton[3]->Status(), 9);
  });
  EXPECT_EQ(loaded, MaskOf({0}, {3, 4}));

  // Erasing removes the selected mask and selects the first one left.
  Run(MaskOf({}), [](TTD_OMaska* d) {
    // Entry 0 is "Old", the first section of the file, so "Zed" moves up to its place.
    d->ComboBox1->setCurrentIndex(0);
    d->SpeedButton3->click();
    EXPECT_EQ(d->ComboBox1->count(), 2);
    EXPECT_EQ(d->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(d->ComboBox1->currentText(), "Zed");
  }, false);
  // Gone from the file although the dialog was cancelled.
  EXPECT_FALSE(TSpecIniFile(MaskFile()).SectionExists("Old"));
  EXPECT_TRUE(platform_.messages.empty());
}

TEST_F(ObjectMaskDialogTest, AFailedSaveIsReported) {
  std::ofstream(MaskFile(), std::ios::binary) << "[Old]\r\nMASKA=0,\r\n";
  // Lets the save run up to its "rename" step and fails it there.
  TSpecIniFile::SetSaveFaultHook([](std::string_view s) { return s != "rename"; });
  platform_.inputAnswers = {"New"};
  Run(MaskOf({0}), [](TTD_OMaska* d) {
    d->SpeedButton2->click();
    // The list must not offer a mask that never reached the file.
    EXPECT_EQ(d->ComboBox1->count(), 1);
  }, false);
  // The hook is static, so it is removed before anything else can save.
  TSpecIniFile::SetSaveFaultHook({});
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_TRUE(platform_.messages[0].text.contains("Maska.msk"));
  EXPECT_FALSE(TSpecIniFile(MaskFile()).SectionExists("New"));
}

// ------------------------------------------------------------- planetary picture ---

TEST_F(ObjectMaskDialogTest, TheFormulaPointOpensTheEditorWhenAllowed) {
  bool opened = false;
  Run(MaskOf({0}), [&](TTD_OMaska* d) {
    EXPECT_TRUE(d->BitBtn1->isEnabled());
    TObjStatusButton* point = d->ObjStatusButton[34];
    EXPECT_TRUE(point->GlyphButton->isEnabled());
    EXPECT_FALSE(d->ObjStatusButton[33]->GlyphButton->isEnabled());
    // The answer for the inner dialog is queued from within the outer callback, just before the
    // click that opens it.
    AnswerNextModalAs<TDD_Planetary_Picture>([&](TDD_Planetary_Picture* p) {
      opened = true;
      p->BitBtn5->click();
      p->BitBtn1->click();
    });
    point->GlyphButton->click();
  }, true, true);
  EXPECT_TRUE(opened);
  EXPECT_EQ(CurrentFormulaString(), "");
}

// Builds the string byte by byte because a formula can contain zero bytes: object 0 is stored as
// 0, and a string made from a plain literal would end there.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

TEST_F(ObjectMaskDialogTest, FormulaEditorAppendsObjectsAndPoints) {
  AnswerNextModalAs<TDD_Planetary_Picture>([](TDD_Planetary_Picture* p) {
    EXPECT_EQ(p->windowTitle(), QString::fromUtf8("Радакция Планетарных Фигур"));
    // Objects 0..9, 17..33, 35..39.
    ASSERT_EQ(p->ComboBox1->count(), 32);
    // Positions and object numbers part after the first ten entries: 17 to 33 fill positions 10 to
    // 26, so 35 stands at position 27.
    EXPECT_EQ(p->ObjectIndex.Items(10), 17);
    EXPECT_EQ(p->ObjectIndex.Items(27), 35);
    EXPECT_EQ(p->ComboBox2->count(), 12);
    EXPECT_EQ(p->Edit1->text().toStdString(), FormulaText(DefaultFormulaString()));
    p->BitBtn5->click();
    p->BitBtn4->click();  // the Sun alone, no plus byte before it
    p->ComboBox1->setCurrentIndex(1);
    p->BitBtn3->click();  // minus the Moon
    p->ComboBox2->setCurrentIndex(1);
    // The number is degrees and minutes, 15.30. The second sign adds 30 degrees, and the formula
    // stores 45.30, still in that notation and not as 45.5.
    p->HEditMask1->SetValue(15.3);
    p->BitBtn6->click();  // a fixed point at 15°30' of the second sign
    p->BitBtn7->click();  // plus a point moving at 100 degrees a year
    EXPECT_EQ(p->Edit1->text().toStdString(), FormulaText(p->Formula));
    p->BitBtn1->click();
  });
  EXPECT_TRUE(EditPlanetaryPicture(QFont()));
  // The bytes in order: object 0, then 251 and object 1 for the minus, then two points of 12
  // bytes. A point is a marker, 250, nine characters and the same marker again, 254 for the fixed
  // and 253 for the moving one. That makes 1 + 2 + 12 + 12 = 27 bytes.
  EXPECT_EQ(CurrentFormulaString(), Bytes({0, 251, 1, 254, 250}) + " 45.30000" + Bytes({254, 253, 250}) +
                                        "100.00000" + Bytes({253}));

  // A minus on an empty formula keeps its byte; Cancel leaves the formula.
  AnswerNextModalAs<TDD_Planetary_Picture>([](TDD_Planetary_Picture* p) {
    p->BitBtn5->click();
    p->BitBtn3->click();
    EXPECT_EQ(p->Formula, Bytes({251, 0}));
    p->BitBtn2->click();
  });
  EXPECT_FALSE(EditPlanetaryPicture(QFont()));
  // Still the 27 bytes confirmed in the first round.
  EXPECT_EQ(CurrentFormulaString().size(), 27u);
}

TEST_F(ObjectMaskDialogTest, FormulaEditorRefusesToGrowPastFiftyBytes) {
  AnswerNextModalAs<TDD_Planetary_Picture>([this](TDD_Planetary_Picture* p) {
    p->BitBtn5->click();
    // Four points of 12 bytes bring the formula to 48.
    for (int k = 0; k < 4; ++k) p->BitBtn6->click();  // 12 bytes each
    EXPECT_EQ(p->Formula.size(), 48u);
    p->BitBtn6->click();  // would need 60: no cut section is left open
    EXPECT_EQ(p->Formula.size(), 48u);
    EXPECT_EQ(platform_.beeps.size(), 1u);
    // A sign and an object take 2 bytes, so 48 + 2 reaches the limit of 50 exactly and is
    // accepted. The next attempt would need 52 and only beeps.
    p->BitBtn4->click();  // plus an object: 50
    EXPECT_EQ(p->Formula.size(), 50u);
    p->BitBtn3->click();
    EXPECT_EQ(p->Formula.size(), 50u);
    EXPECT_EQ(platform_.beeps.size(), 2u);
    p->BitBtn1->click();
  });
  EXPECT_TRUE(EditPlanetaryPicture(QFont()));
  EXPECT_EQ(CurrentFormulaString().size(), 50u);
  // Index 47 is the last byte of the fourth point, its closing marker, which shows that the
  // refused fifth point did not damage it.
  EXPECT_EQ(static_cast<unsigned char>(CurrentFormulaString()[47]), FormulaFixed);
}

}  // namespace
}  // namespace orva
