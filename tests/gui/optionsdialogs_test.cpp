// The options dialog, the rulership dialog, the outside ephemeris folder dialog and the pointer
// guide.
#include <filesystem>
#include <fstream>
#include <numeric>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "core/conv.h"
#include "core/gui/ephemerisfolderdialog.h"
#include "core/gui/platform.h"
#include "core/gui/pointerguide.h"
#include "core/ini.h"
#include "core/names.h"
#include "core/settings.h"
#include "core/swehook.h"
#include "viewer/gui/elementsetdialog.h"
#include "viewer/gui/optionsdialog.h"
#include "viewer/gui/rulershipdialog.h"
#include "viewer/rulershipfile.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;


// Checks the options, rulership and ephemeris folder dialogs, the folder search, and the pointer's
// glide and note. A test queues a callback that works the modal dialog, opens it, and compares
// CurrentSettings() afterwards, which should change on OK and stay on Cancel. The fake platform
// records messages, file requests, cursor moves and sleeps, so the timing of the pointer effects
// is checked as sums without real waiting. Settings, program folder and StopKeyFlag are shared by
// the whole process, so the fixture resets them around each test; a stop key left set could leak
// into the next one.
class OptionsDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ResetSettings();
    StopKeyFlag = 0;
    folder_ = FreshTestFolder("orva_options");
    SetProgramFolder(folder_.string());
  }
  void TearDown() override {
    SetProgramFolder("");
    ResetSettings();
    StopKeyFlag = 0;
    fs::remove_all(folder_);
  }
  fs::path folder_;
  // Declared before scoped_, which is constructed from it and must be destroyed first.
  FakePlatform platform_;
  ScopedPlatform scoped_{platform_};
};

// --------------------------------------------------------------------- options ---

TEST_F(OptionsDialogsTest, OptionsShowTheSettingsAndOkWritesThem) {
  // Set before the dialog opens, so the checks in the callback show that it reads the current
  // settings and not fixed defaults.
  UpdateSettings([](Settings& s) {
    s.HouseSystem = 4;
    s.SiderealMode = 7;
    s.TopocentricFlag = 1;
    s.MeanNodeFlag = 1;
  });
  AnswerNextModalAs<TDD_Options_Mini>([](TDD_Options_Mini* d) {
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Установки"));
    EXPECT_EQ(d->ComboBox1->count(), 11);
    EXPECT_EQ(d->ComboBox3->count(), 18);
    // The entries are in the order of the setting's values: HouseSystem 4 is the entry at index 4.
    EXPECT_EQ(d->ComboBox1->currentText(), "KOCH");
    EXPECT_EQ(d->ComboBox3->currentIndex(), 7);
    EXPECT_TRUE(d->CheckBox1->isChecked());
    EXPECT_FALSE(d->CheckBox2->isChecked());
    EXPECT_EQ(d->ComboBox2->currentText(), QString::fromUtf8("Средний"));
    EXPECT_EQ(d->SpinEdit1->value(), 100);
    EXPECT_EQ(d->BitBtn4->text(), QString::fromUtf8("Управители"));
    EXPECT_EQ(d->CheckBox1->text(), QString::fromUtf8("Параллакс"));
    // Each control gets a value other than the one shown, so a setting that OK fails to write is
    // noticed.
    d->ComboBox1->setCurrentIndex(1);
    d->ComboBox3->setCurrentIndex(0);
    d->CheckBox1->setChecked(false);
    d->CheckBox2->setChecked(true);
    d->ComboBox2->setCurrentIndex(0);
    d->BitBtn1->click();
  });
  EXPECT_TRUE(ShowOptionsDialog(QFont()));
  // Fetched after the dialog has closed, so that it holds the settings OK wrote.
  const SettingsPtr s = CurrentSettings();
  EXPECT_EQ(s->HouseSystem, 1);
  EXPECT_EQ(s->SiderealMode, 0);
  EXPECT_EQ(s->TopocentricFlag, 0);
  EXPECT_EQ(s->LightTimeFlag, 1);
  EXPECT_EQ(s->MeanNodeFlag, 0);
  EXPECT_TRUE(platform_.messages.empty()) << "the house system alone needs no restart";
}

TEST_F(OptionsDialogsTest, OptionsAskForARestartOnlyWhenTheScaleChanged) {
  // The node list has no entry for 2, so nothing is selected there. OK must then leave the flag
  // alone rather than store the index -1.
  UpdateSettings([](Settings& s) { s.MeanNodeFlag = 2; });
  AnswerNextModalAs<TDD_Options_Mini>([](TDD_Options_Mini* d) {
    EXPECT_EQ(d->ComboBox2->currentIndex(), -1);
    // The scale starts at 100, so 120 is a real change and brings the restart message.
    d->SpinEdit1->setValue(120);
    d->BitBtn1->click();
  });
  EXPECT_TRUE(ShowOptionsDialog(QFont()));
  EXPECT_EQ(CurrentSettings()->ScalePercent, 120);
  EXPECT_EQ(CurrentSettings()->MeanNodeFlag, 2) << "no node chosen: the setting stays";
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].text, RestartAfterScaleMessage());
  EXPECT_EQ(platform_.messages[0].text,
            "You\"ve changed the font. We recomend you to restart the program for correct working!");
  EXPECT_EQ(platform_.messages[0].caption, "");

  // A copy of the values, not the shared pointer, to compare with after the cancelled dialog.
  const Settings before = *CurrentSettings();
  AnswerNextModalAs<TDD_Options_Mini>([](TDD_Options_Mini* d) {
    d->ComboBox1->setCurrentIndex(3);
    d->SpinEdit1->setValue(150);
    d->BitBtn2->click();
  });
  EXPECT_FALSE(ShowOptionsDialog(QFont()));
  EXPECT_EQ(CurrentSettings()->HouseSystem, before.HouseSystem);
  // Still 120 from the confirmed round; the cancelled 150 leaves no trace.
  EXPECT_EQ(CurrentSettings()->ScalePercent, 120);
}

// ------------------------------------------------------------------- rulership ---

TEST_F(OptionsDialogsTest, RulesPresetsTakeEffectOnlyOnOk) {
  AnswerNextModalAs<TDD_Options_Mini>([](TDD_Options_Mini* o) {
    // The rules dialog opens from inside the options dialog, so its answer is queued here, just
    // before the click on BitBtn4.
    AnswerNextModalAs<TDD_Rules>([](TDD_Rules* d) {
      EXPECT_EQ(d->windowTitle(), "Rules");
      ASSERT_EQ(d->ComboBox2->count(), 12);
      // Signs count from 1 while the list counts from 0: the first entry is sign 1, and entry 7
      // below is index 8 in the tables.
      EXPECT_EQ(d->SelectedSign(), 1);
      EXPECT_EQ(d->BitBtn6->text().toStdString(), ElementSetText(ElementSet{4}, 0));
      d->BitBtn11->click();  // Classical
      d->BitBtn2->click();
    });
    o->BitBtn4->click();
    o->BitBtn2->click();
  });
  ShowOptionsDialog(QFont());
  // The preset was chosen, but both dialogs were cancelled, so the tables stay at their defaults.
  EXPECT_EQ(CurrentSettings()->RulershipTables, DefaultRulershipTables());

  AnswerNextModalAs<TDD_Rules>([](TDD_Rules* d) {
    d->BitBtn11->click();
    d->ComboBox2->setCurrentIndex(7);  // Scorpio
    EXPECT_EQ(d->BitBtn10->text().toStdString(), ElementSetText(ElementSet{4}, 0));
    d->BitBtn1->click();
  });
  ShowRulesDialog(QFont());
  EXPECT_EQ(CurrentSettings()->RulershipTables, ClassicalRulershipTables());
  EXPECT_EQ(CurrentSettings()->RulershipTables.Dominant[8], 4);
}

TEST_F(OptionsDialogsTest, RulesSetsAndTheMainRulerAreEditedInTheSetDialog) {
  AnswerNextModalAs<TDD_Rules>([](TDD_Rules* d) {
    d->ComboBox2->setCurrentIndex(1);  // Taurus
    AnswerNextModalAs<TDD_ObjSet>([](TDD_ObjSet* s) {
      EXPECT_EQ(s->Kind, 0);
      // Exaltation may hold up to all ten objects 0 to 9, while the main ruler below is limited to
      // one.
      EXPECT_EQ(s->Limit, 10);
      EXPECT_EQ(s->Offered, ElementSet::Range(0, 9));
      // Adds object 0 to the set already there, {1}, which gives the {0, 1} expected further down.
      s->Boxes[0]->click();
      s->BitBtn1->click();
    });
    d->BitBtn7->click();  // exaltation
    AnswerNextModalAs<TDD_ObjSet>([](TDD_ObjSet* s) {
      EXPECT_EQ(s->Limit, 1);
      s->Boxes[5]->click();
      s->BitBtn1->click();
    });
    d->BitBtn10->click();  // main ruler
    // The button already shows the edited set before OK, though the settings receive it only
    // afterwards.
    EXPECT_EQ(d->BitBtn7->text().toStdString(), ElementSetText(ElementSet{0, 1}, 0));
    d->BitBtn1->click();
  });
  ShowRulesDialog(QFont());
  // Entry 1 of the list is sign 2, hence index 2 in both tables.
  EXPECT_EQ(CurrentSettings()->RulershipTables.Exalt[2], (ElementSet{0, 1}));
  EXPECT_EQ(CurrentSettings()->RulershipTables.Dominant[2], 5);
}

TEST_F(OptionsDialogsTest, RulesFilesAreReadWrittenWithTheirExtensionAndSavedAsDefault) {
  const std::string aries = (folder_ / "aries.rlsh").string();
  // Names only the first sign, so the others must keep what the dialog had before reading.
  std::ofstream(aries) << "[RRULERSHIP]\nArray_Of_Rules_Zodiak1=2,\n";
  platform_.openAnswers = {QString::fromStdString(aries)};
  // Ends in .txt so that the forced suffix has something to do: the file must come out as
  // mine.rlsh.
  platform_.saveAnswers = {QString::fromStdString((folder_ / "mine.txt").string())};
  AnswerNextModalAs<TDD_Rules>([](TDD_Rules* d) {
    d->BitBtn3->click();  // read
    EXPECT_EQ(d->BitBtn6->text().toStdString(), ElementSetText(ElementSet{2}, 0));
    d->BitBtn4->click();  // write
    d->BitBtn5->click();  // save as default
    // Cancel keeps the settings as they were but does not take back the two files already written.
    d->BitBtn2->click();
  });
  ShowRulesDialog(QFont());
  EXPECT_EQ(CurrentSettings()->RulershipTables, DefaultRulershipTables()) << "Cancel keeps the tables";
  ASSERT_EQ(platform_.saveRequests.size(), 1u);
  EXPECT_EQ(platform_.saveRequests[0].defaultSuffix, "rlsh");
  EXPECT_TRUE(platform_.saveRequests[0].forceSuffix);
  EXPECT_FALSE(fs::exists(folder_ / "mine.txt"));
  // One file comes from the write button, the other from saving as default; both must hold the
  // tables shown in the dialog.
  for (const char* name : {"mine.rlsh", "Orvantis.rlsh"}) {
    // Starts from the defaults, where sign 1 has {4}, so the {2} found below can come only from
    // the file.
    RulershipTableSet read = DefaultRulershipTables();
    ASSERT_TRUE(ReadRulesFile((folder_ / name).string(), read)) << name;
    EXPECT_EQ(read.Rules[1], ElementSet{2}) << name;
    EXPECT_EQ(read.Rules[2], ElementSet{3}) << name;
  }
  EXPECT_TRUE(platform_.messages.empty());

  // A file that cannot be read is reported and changes nothing.
  platform_.openAnswers = {QString::fromStdString((folder_ / "gone.rlsh").string())};
  AnswerNextModalAs<TDD_Rules>([](TDD_Rules* d) {
    d->BitBtn3->click();
    // Confirmed with OK on purpose: after a failed read this must write the unchanged tables, not
    // half-read ones.
    d->BitBtn1->click();
  });
  ShowRulesDialog(QFont());
  EXPECT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(CurrentSettings()->RulershipTables, DefaultRulershipTables());
}

// --------------------------------------------------------- outside ephemeris ---

TEST_F(OptionsDialogsTest, EphemerisDialogWithoutTheLibrary) {
  UnbindExternalEphemeris();  // as on a machine without the library's runtime
  const Settings before = *CurrentSettings();
  AnswerNextModalAs<TWW_Swess>([](TWW_Swess* d) {
    EXPECT_EQ(d->windowTitle(), "Swiss Ephemeris");
    EXPECT_EQ(d->Panel1->text(), "It's impossible to use Swiss Ephemeris");
    EXPECT_FALSE(d->BitBtn4->isEnabled());
    EXPECT_FALSE(d->BitBtn1->isEnabled());
    EXPECT_FALSE(d->Edit1->isEnabled());
    EXPECT_TRUE(d->BitBtn7->isEnabled());
    EXPECT_FALSE(d->BitBtn5->isVisible());
    EXPECT_EQ(d->Edit1->text().toStdString(), CurrentSettings()->LibraryPath[0]);
    EXPECT_EQ(d->ComboBox1->currentText(), QString::fromUtf8("Используем только для Плутона"));
    d->Edit2->setText("/usr/share/libswe/ephe");
    d->BitBtn7->click();
    d->BitBtn2->click();
  });
  ShowSwissEphemerisDialog(QFont());
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].text, QString::fromUtf8("Директория задана неверно!"));
  EXPECT_EQ(CurrentSettings()->LibraryPath, before.LibraryPath);
  EXPECT_EQ(CurrentSettings()->LibraryMode, before.LibraryMode);
}

TEST_F(OptionsDialogsTest, EphemerisSearchFollowsNoLinksAndRunsOnce) {
  // a/ (data), a/b/ (data), c/ , c/loop -> folder itself, d -> a (a link to a folder with data)
  fs::create_directories(folder_ / "a" / "b");
  fs::create_directories(folder_ / "c");
  std::ofstream(folder_ / "a" / "seas_18.se1") << "x";
  std::ofstream(folder_ / "a" / "b" / "seas_18.se1") << "x";
  // Followed, this link would lead back to the root and the search would never come to an end.
  fs::create_directory_symlink(folder_, folder_ / "c" / "loop");
  // Followed, this one would find the data in a and a/b a second time.
  fs::create_directory_symlink(folder_ / "a", folder_ / "d");
  // Compared afterwards, because the search must not leave the process in another working
  // directory.
  const fs::path cwd = fs::current_path();
  std::vector<std::string> tested;
  AnswerNextModalAs<TWW_Swess>([&](TWW_Swess* d) {
    // Set by hand so that the search can be tested without the library installed.
    d->LibraryAvailable = true;
    int nested = 0;
    // Replaces the real folder check: it records each folder tried and accepts those that hold the
    // data file.
    d->FolderTest = [&](const std::string& f) {
      tested.push_back(f);
      // Happens while the second folder is being tested. The inner call has to return without a
      // search of its own, or more than four folders would be recorded.
      if (tested.size() == 2) {
        d->BitBtn4Click();  // a second press while searching
        ++nested;
      }
      return fs::exists(fs::path(f) / "seas_18.se1");
    };
    d->DriveComboBox1->insertItem(0, QString::fromStdString(folder_.string()));
    d->DriveComboBox1->setCurrentIndex(0);
    d->BitBtn4Click();
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(d->SearchStopped());
    ASSERT_EQ(d->ListBox1->count(), 2);
    EXPECT_TRUE(d->ListBox1->isVisible());
    d->ListBox1->setCurrentRow(1);
    // Called directly so that the test does not wait for the timer to fire.
    d->Timer1Timer();
    EXPECT_TRUE(d->BitBtn6->isVisible());
    // BitBtn9 copies the selected folder to the second field and BitBtn8 empties it again; BitBtn6
    // then fills the first one, as the saved paths show.
    d->BitBtn9->click();
    EXPECT_EQ(d->Edit2->text(), d->ListBox1->item(1)->text());
    d->BitBtn8->click();
    EXPECT_TRUE(d->Edit2->text().isEmpty());
    d->BitBtn6->click();
    d->ComboBox1->setCurrentIndex(2);
    // Enabled by hand, because the dialog was opened without the library and its OK button was
    // off.
    d->BitBtn1->setEnabled(true);
    d->BitBtn1->click();
  });
  ShowSwissEphemerisDialog(QFont());
  EXPECT_EQ(tested.size(), 4u) << "the root, a, a/b and c; neither link";
  for (const std::string& f : tested) EXPECT_EQ(f.find("loop"), std::string::npos) << f;
  EXPECT_EQ(fs::current_path(), cwd);
  EXPECT_EQ(CurrentSettings()->LibraryMode, 2);
  // A folder is tested before its subfolders, so a is row 0 and the selected row 1 is a/b.
  EXPECT_EQ(CurrentSettings()->LibraryPath[0], (folder_ / "a" / "b").string());
  EXPECT_EQ(CurrentSettings()->LibraryPath[1], "");
  // The search led the pointer to the list.
  EXPECT_FALSE(platform_.cursorMoves.empty());
}

TEST(FolderSearch, BreakEndsTheWalkAndPathsJoin) {
  // Exactly one separator appears, whether or not the first part ends in one.
  EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  // The process number keeps test runs that overlap from sharing the folder.
  const fs::path root = fs::temp_directory_path() / ("orva_walk_" + std::to_string(::getpid()));
  fs::remove_all(root);
  // Four folders, 1, 1/1, 2 and 3, make five visits with the root, which is visited too.
  for (const char* d : {"1/1", "2", "3"}) fs::create_directories(root / d);
  std::vector<std::string> seen;
  bool stop = false;
  SearchFolderTree(root, [&] { return stop; }, [&](const std::string& f) {
    seen.push_back(f);
    // Raised during the second visit; the walk has to ask again before the third, so two folders
    // are seen.
    stop = seen.size() == 2;
  });
  EXPECT_EQ(seen.size(), 2u);
  seen.clear();
  stop = false;
  SearchFolderTree(root, [&] { return stop; }, [&](const std::string& f) { seen.push_back(f); });
  EXPECT_EQ(seen.size(), 5u);
  // A root that does not exist is neither visited nor an error, so the count stays at 5.
  SearchFolderTree(root / "none", [] { return false; }, [&](const std::string& f) { seen.push_back(f); });
  EXPECT_EQ(seen.size(), 5u);
  fs::remove_all(root);
}

// --------------------------------------------------------------- pointer guide ---

TEST_F(OptionsDialogsTest, GlideLeadsThePointerToTheListAndAStopKeyEndsIt) {
  QWidget host;
  host.setGeometry(100, 100, 400, 300);
  auto* list = new QListWidget(&host);
  list->setGeometry(50, 60, 200, 100);
  host.show();
  // For a list the target is the middle of its width, 200 / 2 = 100, and 5 pixels below its top
  // edge; for another widget, here the host, it is the centre.
  const QPoint target = list->mapToGlobal(QPoint(100, 5));
  EXPECT_EQ(PointerTarget(list), target);
  EXPECT_EQ(PointerTarget(&host), host.mapToGlobal(host.rect().center()));

  StopKeyFlag = 1;  // left over from an earlier stop: a new glide starts anyway
  platform_.cursor = QPoint(0, 0);
  // Without a start widget the glide begins where the pointer is, here (0, 0).
  GlidePointerTo(nullptr, list);
  // Steps 0 to 300 with both ends included give 301 moves, each followed by a 4 ms sleep.
  ASSERT_EQ(platform_.cursorMoves.size(), 301u);
  EXPECT_EQ(platform_.cursorMoves.front(), QPoint(0, 0));
  // Step 150 of 300 lies halfway; the expected point uses the same integer scaling, so rounding
  // agrees.
  EXPECT_EQ(platform_.cursorMoves[150], QPoint(ScaleToRange(0, target.x(), 0, 300, 150), ScaleToRange(0, target.y(), 0, 300, 150)));
  EXPECT_EQ(platform_.cursorMoves.back(), target);
  EXPECT_EQ(std::accumulate(platform_.sleeps.begin(), platform_.sleeps.end(), 0), 301 * 4);

  platform_.cursorMoves.clear();
  int sleeps = 0;
  platform_.onSleep = [&](int) {
    // Each step moves first and sleeps after, so a stop during the 50th sleep leaves exactly 50
    // moves.
    if (++sleeps == 50) StopKeyFlag = 1;  // x pressed during the glide
  };
  GlidePointerTo(&host, list);
  EXPECT_EQ(platform_.cursorMoves.size(), 50u);
  // With a start widget the glide begins at its centre and not at the current pointer position.
  EXPECT_EQ(platform_.cursorMoves.front(), host.mapToGlobal(host.rect().center()));
}

TEST_F(OptionsDialogsTest, NoteHoldsThreeOrTwoSecondsBesideThePointer) {
  platform_.screen = QRect(0, 0, 1000, 800);
  struct Case {
    QString text;
    int ms;
  } cases[] = {{QString(15, 'n'), 3020}, {QString(14, 'n'), 2020}};
  // The two texts sit on either side of the limit: 15 characters hold the note for about three
  // seconds, 14 for about two. The sum of the sleeps is compared, so it does not matter how the
  // hold is divided.
  for (const Case& c : cases) {
    platform_.sleeps.clear();
    platform_.cursorMoves.clear();
    platform_.cursor = QPoint(500, 400);
    ShowPointerNote(c.text);
    EXPECT_EQ(std::accumulate(platform_.sleeps.begin(), platform_.sleeps.end(), 0), c.ms);
    ASSERT_FALSE(platform_.cursorMoves.empty());
    EXPECT_EQ(platform_.cursorMoves.back(), QPoint(500, 400)) << "the pointer is held in place";
  }
  // x during the hold ends it at once.
  platform_.sleeps.clear();
  // Sets the flag in the very first sleep, so a second one would mean the hold does not check it
  // after each sleep.
  platform_.onSleep = [](int) { StopKeyFlag = 1; };
  ShowPointerNote(QString::fromUtf8("Выбор директории"));
  EXPECT_EQ(platform_.sleeps.size(), 1u);
}

}  // namespace
}  // namespace orva
