// The chart bank, the favourites and the record search windows.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "chartdata/favorites.h"
#include "chartdata/gui/chartbankdialog.h"
#include "chartdata/gui/chartdatadialog.h"
#include "chartdata/gui/favoritesdialog.h"
#include "chartdata/gui/folderlists.h"
#include "chartdata/gui/recordsearchdialog.h"
#include "chartdata_gui_support.h"
#include "core/gui/sexagesimaledits.h"

namespace orva {
namespace {

using namespace chartgui;

// Drives the chart bank, the favourites and the record search over small chart files written to a
// temporary program folder. The tests set the widgets, mostly call the click and timer handlers
// directly, and then read back the lists, the status texts, the result records or the stored file.
// The answer to a modal dialog has to be set up before the call that opens it, because that call
// returns only once the dialog is closed. A folder scan goes on after the window is shown, so the
// tests wait for it before they compare its list.
std::vector<std::string> Names(const std::vector<ChartDbRecord>& records) {
  std::vector<std::string> names;
  for (const ChartDbRecord& r : records) names.push_back(r.AstName);
  return names;
}

// The names come in row order, so comparing them with a vector checks the order as well as the
// ticks.
std::vector<std::string> Ticked(const QListWidget* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) names.push_back(list->item(i)->text().toStdString());
  return names;
}

// Adds ticks and never removes one, so calls accumulate. A text that is not in the list changes
// nothing and is not reported.
void Tick(QListWidget* list, const char* text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == QString::fromUtf8(text)) list->item(i)->setCheckState(Qt::Checked);
}

// ---- chart bank

class ChartBankTest : public ChartDataFixture {
 protected:
  void SetUp() override {
    // The base fixture creates folder_, so it must run before the bank is written. The records
    // cover two in one category, a category with a "; " inside it, a lower-case variant and a name
    // with no "@" at all.
    ChartDataFixture::SetUp();
    ASSERT_TRUE(WriteChartDbFile({SampleRecord("Бах@MU,Musician", 1), SampleRecord("Кант@PH,Philosopher; wise man", 2),
                                  SampleRecord("Моцарт@MU,Musician", 3), SampleRecord("Никто", 4),
                                  SampleRecord("Верди@mu,musician", 5)},
                                 folder_ / ChartBankFileName));
  }
  // The bank shows the window for every pass, however short.
  ProgressWindowWatch progress_{ChartFileProgressDelayMs};
};

TEST_F(ChartBankTest, CriteriaTickOnlyExactCategoriesAndPassesAccumulate) {
  std::vector<ChartDbRecord> result;
  // The dialog fills this vector when BitBtn6 accepts, so it has to outlive the dialog.
  TWW_Standard_DB d(result);
  d.show();
  EXPECT_EQ(d.windowTitle().toStdString(), "Банк Данных");
  EXPECT_EQ(d.CheckListBox1->count(), 5);
  EXPECT_EQ(d.CheckListBox2->count(), 20);
  EXPECT_EQ(d.StatusBar1Panel0->text(), " 5 charts");
  EXPECT_EQ(d.StatusBar1Panel1->text(), " 0 selected");
  EXPECT_EQ(progress_.shows, 1);
  EXPECT_EQ(progress_.closes, 1);
  // The timer handler brings BitBtn6 in line with the ticks. Calling it by hand spares the test
  // the wait for the timer.
  d.Timer1Timer();
  EXPECT_FALSE(d.BitBtn6->isEnabled());

  Tick(d.CheckListBox2, "MU,Musician");
  Tick(d.CheckListBox2, "PH,Philosopher; wise man");
  // Ticks the charts whose text after the "@" equals a ticked category, and leaves other ticks
  // alone.
  d.BitBtn1Click();
  EXPECT_EQ(Ticked(d.CheckListBox1), (std::vector<std::string>{"Бах@MU,Musician", "Кант@PH,Philosopher; wise man",
                                                                "Моцарт@MU,Musician"}))
      << "lower case is another category; no \"@\" is none";
  EXPECT_EQ(d.StatusBar1Panel2->text(), "3 charts selected by criteria");
  EXPECT_EQ(d.StatusBar1Panel1->text(), " 3 selected");

  d.CheckListBox2->item(1)->setCheckState(Qt::Unchecked);  // only the philosophers remain ticked
  // The reverse pass: it takes the tick from the philosopher only and leaves the two musicians as
  // they were.
  d.BitBtn2Click();
  EXPECT_EQ(Ticked(d.CheckListBox1), (std::vector<std::string>{"Бах@MU,Musician", "Моцарт@MU,Musician"}));
  EXPECT_EQ(d.StatusBar1Panel2->text(), "1 charts unselected by criteria");

  // From rows 0 and 2 ticked to rows 1, 3 and 4. Unticking row 3, the name without a category,
  // then leaves the two records expected in the result.
  d.BitBtn5Click();  // invert
  EXPECT_EQ(Ticked(d.CheckListBox1).size(), 3u);
  EXPECT_TRUE(d.StatusBar1Panel2->text().isEmpty());
  d.CheckListBox1->item(3)->setCheckState(Qt::Unchecked);  // by hand
  EXPECT_EQ(d.StatusBar1Panel1->text(), " 2 selected");
  d.Timer1Timer();
  EXPECT_TRUE(d.BitBtn6->isEnabled());
  d.BitBtn6Click();
  EXPECT_EQ(Names(result), (std::vector<std::string>{"Кант@PH,Philosopher; wise man", "Верди@mu,musician"}));
  EXPECT_FALSE(progress_.percents.empty());
}

TEST_F(ChartBankTest, TheBankIsAScaledForm) {
  struct Case { int percent; QSize size; };
  // The size at 120 percent is not simply 1.2 times the other, which would be 864 by 672, so both
  // sizes are written out.
  for (const Case& c : {Case{100, {720, 560}}, Case{120, {871, 677}}}) {
    SCOPED_TRACE(c.percent);
    // The scale must be in the settings before the dialog is constructed.
    UpdateSettings([&](Settings& s) { s.ScalePercent = static_cast<std::uint8_t>(c.percent); });
    std::vector<ChartDbRecord> result;
    TWW_Standard_DB d(result);
    EXPECT_NE(dynamic_cast<TAjustXYForm*>(&d), nullptr);
    EXPECT_EQ(d.size(), c.size);
  }
  UpdateSettings([](Settings& s) { s.ScalePercent = 100; });
}

TEST_F(ChartBankTest, SelectFromTheBankAppendsOnAcceptAndNothingOnCancel) {
  std::vector<ChartDbRecord> list{SampleRecord("Был", 1)};
  AnswerModal<TWW_Standard_DB>([](TWW_Standard_DB& d) { d.BitBtn7->click(); });
  EXPECT_FALSE(SelectFromChartBank(list, QFont()));
  EXPECT_EQ(list.size(), 1u);
  AnswerModal<TWW_Standard_DB>([](TWW_Standard_DB& d) {
    d.BitBtn3Click();
    // QPushButton::click() does nothing on a disabled button, so the timer handler has to enable
    // BitBtn6 after the ticks are set and before it is clicked.
    d.Timer1Timer();
    d.BitBtn6->click();
  });
  EXPECT_TRUE(SelectFromChartBank(list, QFont()));
  // The record already in the list stays first and the five from the bank follow it.
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[1].AstName, "Бах@MU,Musician");
  fs::remove(folder_ / ChartBankFileName);
  EXPECT_FALSE(SelectFromChartBank(list, QFont())) << "no bank, no dialog";
}

TEST_F(ChartBankTest, ABankLargerThanAChartFileHoldsIsReportedAtOnce) {
  const fs::path bank = folder_ / ChartBankFileName;
  // One record over the limit. Growing the file is enough for the test, since the message expected
  // below speaks of the number of records alone.
  fs::resize_file(bank, (ChartFileMaxEntries + 1) * ChartDbRecordSize);
  platform_.messages.clear();
  std::vector<ChartDbRecord> result;
  TWW_Standard_DB d(result);
  d.show();
  EXPECT_EQ(d.CheckListBox1->count(), 0);
  EXPECT_EQ(d.StatusBar1Panel0->text(), " 0 charts");
  EXPECT_EQ(Messages(), "\"" + bank.string() + "\" is too large for a chart file (250001 records, at most 250000); it is not read\n");
  // The refused bank still opens and closes the progress window, once each.
  EXPECT_EQ(progress_.shows, 1);
  EXPECT_EQ(progress_.closes, 1);
}

// ---- favourites

class FavoritesTest : public ChartDataFixture {};

TEST_F(FavoritesTest, TheDialogsFieldsAreAddedAndAChosenEntryGoesBackIntoThem) {
  TDATA_DLG data;
  data.Prepare(SampleChart("Любимая"), QFont(), "Natal", true, true, true, false);
  data.show();
  // Set on the dialog itself, so that finding it in the stored favourite proves that the current
  // state is saved and not the chart passed to Prepare.
  data.Address.FirstLine = "адрес из поля";

  // Add the fields twice, delete one of them, choose the other by double click.
  AnswerModal<TDD_Favorite>([](TDD_Favorite& f) {
    EXPECT_TRUE(f.windowTitle().isEmpty());
    EXPECT_TRUE(f.SpeedButton1->text().isEmpty());
    EXPECT_EQ(f.ListBox1->count(), 0);
    // Two clicks store the same chart twice: equal entries are not merged.
    f.SpeedButton1Click();
    f.SpeedButton1Click();
    ASSERT_EQ(f.ListBox1->count(), 2);
    EXPECT_EQ(f.ListBox1->item(0)->text().toStdString(), "Любимая");
    f.ListBox1->setCurrentRow(1);
    f.SpeedButton2Click();
    EXPECT_EQ(f.ListBox1->count(), 1);
    // Leaving with a rejection does not undo the additions and the deletion; the file read below
    // holds the one entry left.
    f.reject();
  });
  data.SpeedButton34Click();
  std::vector<ChartDbRecord> stored;
  ASSERT_TRUE(LoadFavorites(stored, folder_));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Address.FirstLine, "адрес из поля");
  EXPECT_EQ(stored[0].DGreen, 3.0);
  EXPECT_EQ(stored[0].Loaded, 1);

  // These changes differ from the stored favourite, so that the values seen afterwards can only
  // have come from it.
  data.NameEdit->setText("Другая");
  data.DayEdit->SetValue(1);
  data.Address = {};
  AnswerModal<TDD_Favorite>([](TDD_Favorite& f) {
    f.ListBox1->setCurrentRow(0);
    emit f.ListBox1->itemDoubleClicked(f.ListBox1->item(0));
  });
  data.SpeedButton34Click();
  EXPECT_EQ(data.NameEdit->text().toStdString(), "Любимая");
  EXPECT_EQ(data.DayEdit->GetValue(), 23);
  EXPECT_EQ(data.Address.FirstLine, "адрес из поля");
  EXPECT_EQ(data.ComboBox1->currentIndex(), 11);
}

// ---- record search

class RecordSearchTest : public ChartDataFixture {
 protected:
  // One chart file lies in the top folder and one in each subfolder, with different extensions and
  // cases. The text file must never be listed.
  void SetUp() override {
    ChartDataFixture::SetUp();
    fs::create_directories(folder_ / "a");
    fs::create_directories(folder_ / "b");
    ASSERT_TRUE(WriteChartDbFile({SampleRecord("Stone", 1), SampleRecord("Борис", 2)}, folder_ / "a" / "one.wdd"));
    ASSERT_TRUE(WriteChartDbFile({SampleRecord("STONEWALL", 1)}, folder_ / "b" / "two.QVM"));
    ASSERT_TRUE(WriteChartDbFile({SampleRecord("Другой", 1)}, folder_ / "three.ddd"));
    WriteFile(folder_ / "a" / "notes.txt", "not a chart file");
  }
  std::vector<std::string> Listed(const TD_FindRecord& d) {
    std::vector<std::string> files;
    for (int i = 0; i < d.ListBox1->count(); ++i) files.push_back(d.ListBox1->item(i)->text().toStdString());
    return files;
  }
};

TEST_F(RecordSearchTest, TheTreeIsWalkedOnceWhenShownARescanReplacesItAndLinksAreNotFollowed) {
  // If the link were followed, one.wdd would appear a second time under it.
  fs::create_directory_symlink(folder_ / "a", folder_ / "link");
  TD_FindRecord d(folder_.string());
  d.show();
  d.WaitForScan();
  // The files of a folder come before those of its subfolders, so three.ddd is first.
  const std::vector<std::string> expected{(folder_ / "three.ddd").string(), (folder_ / "a" / "one.wdd").string(),
                                          (folder_ / "b" / "two.QVM").string()};
  EXPECT_EQ(Listed(d), expected);
  d.hide();
  d.show();  // becoming active again does not walk again
  // Gives a walk started by mistake the time to show itself.
  Spin(50);
  EXPECT_FALSE(d.Scanning());
  EXPECT_EQ(Listed(d), expected);
  d.BitBtn1Click();
  d.WaitForScan();
  EXPECT_EQ(Listed(d), expected) << "a rescan replaces the list";
  // Opening a folder walks only it.
  emit d.DirectoryListBox1->itemActivated(d.DirectoryListBox1->findItems("  b", Qt::MatchEndsWith).value(0));
  d.WaitForScan();
  EXPECT_EQ(Listed(d), (std::vector<std::string>{(folder_ / "b" / "two.QVM").string()}));
  EXPECT_EQ(d.GroupBox1->title().toStdString(), (folder_ / "b").string());
}

TEST_F(RecordSearchTest, FindMarksTheMatchingFilesAndListsTheFirstMatch) {
  TD_FindRecord d(folder_.string());
  d.show();
  d.WaitForScan();
  struct Case {
    const char* text;
    int mode;
    bool caseSensitive;
    std::size_t files;
  };
  // Without regard to case, "st" is found in "Stone" and "STONEWALL", which lie in two files; with
  // case it is found in neither. An empty text matches nothing, and even then a message with the
  // count 0 appears.
  for (const Case& k : {Case{"st", 0, false, 2}, Case{"st", 0, true, 0}, Case{"WALL", 1, true, 1}, Case{"", 0, false, 0}}) {
    platform_.messages.clear();
    d.Edit1->setText(k.text);
    d.ComboBox1->setCurrentIndex(k.mode);
    d.CheckBox1->setChecked(k.caseSensitive);
    d.BitBtn3Click();
    SCOPED_TRACE(k.text);
    EXPECT_EQ(d.MatchedFiles.size(), k.files);
    ASSERT_EQ(platform_.messages.size(), 1u);
    EXPECT_EQ(platform_.messages[0].text.toStdString(), "Найдено " + std::to_string(k.files) + " файлов");
  }
  // Enter in the search text finds once, and does not take a record.
  d.Edit1->setText("st");
  d.ComboBox1->setCurrentIndex(0);
  d.CheckBox1->setChecked(false);
  d.Edit1->setFocus();
  platform_.messages.clear();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the results can be checked at once. The
  // dialog must still be visible, since Enter in a dialog could also press its default button.
  QApplication::sendEvent(d.Edit1, &enter);
  EXPECT_EQ(platform_.messages.size(), 1u);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.ListBox1->currentItem()->text().toStdString(), (folder_ / "a" / "one.wdd").string());
  EXPECT_EQ(d.ListBox2->currentItem()->text(), "Stone");
  // The other record in one.wdd does not match, so the search for the next one leaves the
  // selection where it was.
  d.SpeedButton1Click();
  EXPECT_EQ(d.ListBox2->currentRow(), 0) << "no further match in the file";
  std::string dir, file;
  int index = -1;
  // The folder comes back with a slash at its end, the file name without its folder, and the index
  // counts from 0.
  ASSERT_TRUE(d.Result(dir, file, index));
  EXPECT_EQ(dir, (folder_ / "a").string() + "/");
  EXPECT_EQ(file, "one.wdd");
  EXPECT_EQ(index, 0);
}

TEST_F(RecordSearchTest, TheFindShowsTheProgressWindowAndPassesOverAFileTooLarge) {
  const fs::path huge = folder_ / "b" / "huge.qvm";
  WriteFile(huge, "");
  // 2 GiB, mostly without using disk space where the file system keeps sparse files. The 2 is
  // widened first because shifting a plain int by 30 would overflow.
  fs::resize_file(huge, std::uintmax_t{2} << 30);
  TD_FindRecord d(folder_.string());
  d.show();
  d.WaitForScan();
  // The scan lists the huge file too; only the find passes over it.
  ASSERT_EQ(d.ListBox1->count(), 4);
  ProgressWindowWatch watch;
  // The posted event runs only if the pass itself lets the event loop work, which is what
  // eventsRan shows.
  watch.PostEvent();
  d.Edit1->setText("st");
  d.BitBtn3Click();
  EXPECT_EQ(d.MatchedFiles, (std::set<std::string>{(folder_ / "a" / "one.wdd").string(),
                                                    (folder_ / "b" / "two.QVM").string()}));
  EXPECT_EQ(watch.shows, 2) << "the find, then the records of the first file found";
  EXPECT_EQ(watch.closes, 2);
  EXPECT_TRUE(watch.eventsRan);
  EXPECT_EQ(d.ListBox2->count(), 2);
}

TEST_F(RecordSearchTest, TheWalkLeavesTheWindowResponsiveAndStopEndsIt) {
  TD_FindRecord d(folder_.string());
  std::atomic<int> rounds{0};
  // A walk that never ends by itself: one file every millisecond, until it is stopped.
  d.Walk = [&rounds](const std::string& dir, std::vector<std::string>& list, const ScanControl& control) {
    while (!control.Stopped()) {
      list.push_back(dir + "/f" + std::to_string(rounds++) + ".qvm");
      control.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return FileResult::Ok();
  };
  d.show();
  ASSERT_TRUE(SpinUntil([&] { return d.ListBox1->count() > 0; })) << "files arrive while the walk runs";
  EXPECT_TRUE(d.Scanning());
  d.BitBtn2Click();
  ASSERT_TRUE(SpinUntil([&] { return !d.Scanning(); }));
  // Lets results that are still under way arrive before the list is compared with the counter.
  Spin(30);
  const int listed = d.ListBox1->count();
  EXPECT_EQ(listed, rounds.load()) << "every file found before the stop is listed";
  // Closing during a walk stops it as well.
  d.BitBtn1Click();
  EXPECT_TRUE(d.Scanning());
  // No waiting here: the walk must be over by the time reject() returns, otherwise it could go on
  // using a closed window.
  d.reject();
  EXPECT_FALSE(d.Scanning());
  // A folder that cannot be listed is reported.
  d.Walk = [](const std::string&, std::vector<std::string>&, const ScanControl&) {
    return FileResult::Fail("Cannot read the folder \"x\"");
  };
  d.show();
  // Showing the window again does not start a walk, so the rescan button has to. The exact text
  // expected below also shows that the failure is reported once.
  d.BitBtn1Click();
  d.WaitForScan();
  EXPECT_EQ(Messages(), "Cannot read the folder \"x\"\n");
}

}  // namespace
}  // namespace orva
