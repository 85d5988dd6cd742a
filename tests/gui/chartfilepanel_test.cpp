// The chart-file panel: load, export, add and delete in files of the four kinds without touching
// records it did not show, add and delete after "Банк Данных", a file changed behind the list, a
// new file that never replaces one, the remembered place, and the record search with the glide.
#include <filesystem>
#include <vector>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "chartdata/chartdb.h"
#include "chartdata/favorites.h"
#include "chartdata/gui/chartbankdialog.h"
#include "chartdata/gui/chartdatadialog.h"
#include "chartdata/gui/folderlists.h"
#include "chartdata/gui/recordsearchdialog.h"
#include "chartdata_gui_support.h"
#include "core/gui/sexagesimaledits.h"

namespace orva {
namespace {

using namespace chartgui;

std::vector<std::string> Names(const std::vector<ChartDbEntry>& entries) {
  std::vector<std::string> names;
  // An unreadable entry stands as "?" and keeps its place, so the names can be compared by
  // position.
  for (const ChartDbEntry& e : entries) names.push_back(e.ok ? e.record.AstName : "?");
  return names;
}

// Reads the file anew from the disk, so the result is what was written and not what the dialog
// holds. A failed read is recorded but does not stop the test, which goes on with the entries it
// got.
std::vector<std::string> FileNames(const fs::path& file) {
  std::vector<ChartDbEntry> entries;
  EXPECT_TRUE(ReadChartDbEntries(file, entries)) << file;
  return Names(entries);
}

std::vector<std::string> ListNames(const QListWidget* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->count(); ++i) names.push_back(list->item(i)->text().toStdString());
  return names;
}

class ChartFilePanelTest : public ChartDataFixture {
 protected:
  // The panel's remembered place points at the file, so that the dialog opens on it.
  void RememberFile(const fs::path& file, int index = 0) {
    // The panel reads these settings when it opens, so they have to be set before Open. The index
    // is the row of the record that should become current.
    UpdateSettings([&](Settings& s) {
      s.D_Data_SaveDrive = '/';
      s.D_Data_SaveDirectory = file.parent_path().string();
      s.D_Data_SaveFileN = file.string();
      s.D_Data_ListBox1ItemIndex = index;
    });
  }
  // A shown dialog for the natal chart with the panel and its write buttons.
  std::unique_ptr<TDATA_DLG> Open() {
    auto d = std::make_unique<TDATA_DLG>();
    // The name differs from those in the test files, so a chart added from untouched fields can be
    // told apart.
    d->Prepare(SampleChart("Поля"), QFont(), "Natal", true, true, true, false);
    d->show();
    return d;
  }
  // Selects the rows and makes the first of them current. The list of rows must not be empty,
  // because its first element is read.
  void Select(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows) list->item(r)->setSelected(true);
    // The Current flag moves the current row without a command to select. A plain setCurrentRow
    // would leave that row as the only one selected in a list with extended selection.
    list->setCurrentRow(*rows.begin(), QItemSelectionModel::Current);
  }
};

TEST_F(ChartFilePanelTest, LoadExportAddAndDeleteInEveryKind) {
  // The extension decides the kind of file, in capitals or small letters: .WDD here, .wdd in other
  // tests.
  for (const char* ext : {".qvm", ".WDD", ".tsj", ".ddd"}) {
    SCOPED_TRACE(ext);
    const fs::path file = folder_ / (std::string("charts") + ext);
    ASSERT_TRUE(WriteChartDbFile({SampleRecord("Один", 1), SampleRecord("Два", 2), SampleRecord("Три", 3)}, file));
    RememberFile(file, 1);
    auto d = Open();
    EXPECT_EQ(d->FileListBox1->FileName(), file.string());
    EXPECT_EQ(ListNames(d->ListBox1), (std::vector<std::string>{"Один", "Два", "Три"}));
    EXPECT_EQ(d->StaticText1->text(), "3");
    EXPECT_EQ(d->ListBox1->currentRow(), 1) << "the remembered record";

    // Export the current record into the fields.
    d->BitBtn1Click();
    EXPECT_EQ(d->NameEdit->text().toStdString(), "Два");
    EXPECT_EQ(d->DayEdit->GetValue(), 2);

    // Add the fields under another name: it goes behind the file's records.
    d->NameEdit->setText("Четыре");
    d->BitBtn2Click();
    EXPECT_EQ(FileNames(file), (std::vector<std::string>{"Один", "Два", "Три", "Четыре"}));
    // The list is filled from the file again after a change, so its rows and the file's positions
    // agree. Deleting by row depends on this.
    EXPECT_EQ(ListNames(d->ListBox1), FileNames(file));

    // Delete two selected records: the others stay in their order.
    Select(d->ListBox1, {0, 2});
    // The answer is queued before the click, because the question is asked and answered inside it.
    platform_.answers = {MessageResult::Yes};
    d->BitBtn11Click();
    ASSERT_FALSE(platform_.messages.empty());
    EXPECT_EQ(platform_.messages.back().text, "Do you want delete 2 charts");
    EXPECT_EQ(platform_.messages.back().caption, "");
    // Of Один, Два, Три, Четыре the rows 0 and 2 are gone. Both rows refer to the list before the
    // deletion: had row 0 gone first and row 2 been counted anew, Четыре would be missing and not
    // Три.
    EXPECT_EQ(FileNames(file), (std::vector<std::string>{"Два", "Четыре"}));
    EXPECT_EQ(ListNames(d->ListBox1), FileNames(file));

    // No keeps them, and still reads the file again.
    const std::string bytes = ReadFile(file);
    Select(d->ListBox1, {0});
    platform_.answers = {MessageResult::No};
    d->BitBtn11Click();
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(ListNames(d->ListBox1), FileNames(file));
    // Closing saves the panel's place, and the next round sets its own before it opens.
    d->reject();
  }
}

TEST_F(ChartFilePanelTest, AnUnreadableLineKeepsItsPlaceAndItsBytes) {
  const fs::path file = folder_ / "old.ddd";
  ChartDbRecord a = SampleRecord("Первый", 1), b = SampleRecord("Второй", 2);
  std::string la, lb;
  FormatDddLine(a, la);
  FormatDddLine(b, lb);
  // This line has no date and cannot be read as a record. The file is therefore put together from
  // text, in code page 866 with CR LF line ends, because WriteChartDbFile takes records.
  const std::string damaged = "Испорченная_строка без_даты";
  WriteFile(file, EncodeText(la, CodePage::Dos866) + "\r\n" + EncodeText(damaged, CodePage::Dos866) + "\r\n" +
                      EncodeText(lb, CodePage::Dos866) + "\r\n");
  // Index 1 is the damaged line, so the panel opens with an unreadable entry as the current one.
  RememberFile(file, 1);
  auto d = Open();
  ASSERT_EQ(d->ListBox1->count(), 3);
  EXPECT_EQ(d->ListBox1->item(2)->text().toStdString(), "Второй") << "list positions stay file positions";
  // The buttons are enabled and disabled by the timer's handler, so it is called by hand after
  // each change that they should follow.
  d->Timer1Timer();
  EXPECT_FALSE(d->BitBtn1->isEnabled()) << "an unreadable entry is no chart to export";
  d->ListBox1->setCurrentRow(2);
  d->Timer1Timer();
  EXPECT_TRUE(d->BitBtn1->isEnabled());
  // Deleting the first record leaves the damaged line as it was stored.
  Select(d->ListBox1, {0});
  platform_.answers = {MessageResult::Yes};
  d->BitBtn11Click();
  // Bytes are compared and not names. A deletion that read each line and wrote it out again could
  // not have kept a line it does not understand.
  EXPECT_EQ(ReadFile(file), EncodeText(damaged, CodePage::Dos866) + "\r\n" + EncodeText(lb, CodePage::Dos866) + "\r\n");
}

TEST_F(ChartFilePanelTest, AfterTheChartBankAddWorksOnTheFileAndDeleteIsNotOffered) {
  // The bank file has to be in the program folder before the dialog opens, so that the button for
  // it can be enabled.
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Банк1@MU,Musician", 1), SampleRecord("Банк2@X,Various cases", 2)},
                               folder_ / ChartBankFileName));
  const fs::path file = folder_ / "mine.wdd";
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Мой", 5)}, file));
  RememberFile(file);
  auto d = Open();
  d->Timer1Timer();
  EXPECT_TRUE(d->BitBtn9->isEnabled());
  AnswerModal<TWW_Standard_DB>([](TWW_Standard_DB& bank) {
    bank.BitBtn3Click();  // tick all
    bank.BitBtn6Click();
  });
  d->BitBtn9Click();
  // The bank's charts replace the file's in the list, while the chosen file stays mine.wdd. From
  // here until the next reading of the file, a row is no position in the file.
  EXPECT_EQ(ListNames(d->ListBox1), (std::vector<std::string>{"Банк1@MU,Musician", "Банк2@X,Various cases"}));
  EXPECT_EQ(d->StaticText1->text(), "2");
  EXPECT_EQ(d->ListBox1->currentRow(), -1);
  d->ListBox1->setCurrentRow(0);
  d->Timer1Timer();
  // Row 0 is Банк1 in the list but Мой in the file, so deleting by row would strike the wrong
  // record.
  EXPECT_FALSE(d->BitBtn11->isEnabled()) << "the list is not the file";
  EXPECT_TRUE(d->BitBtn1->isEnabled());
  d->BitBtn1Click();  // a bank chart into the fields
  d->NameEdit->setText("Новый");
  // Adding writes the fields to the chosen file and lists that file again. With that the rows
  // match the file, and deletion is offered once more.
  d->BitBtn2Click();
  EXPECT_EQ(FileNames(file), (std::vector<std::string>{"Мой", "Новый"})) << "no bank chart is written";
  EXPECT_EQ(ListNames(d->ListBox1), FileNames(file));
  d->Timer1Timer();
  EXPECT_TRUE(d->BitBtn11->isEnabled());
}

TEST_F(ChartFilePanelTest, DeleteRefusesAFileChangedSinceItWasListed) {
  const fs::path file = folder_ / "shared.qvm";
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("А", 1), SampleRecord("Б", 2)}, file));
  RememberFile(file);
  auto d = Open();
  // Another program puts a record in front.
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Чужой", 9), SampleRecord("А", 1), SampleRecord("Б", 2)}, file));
  // Row 0 is still А in the list, but the file now begins with Чужой. Deleting by position without
  // a comparison would remove a record the user has not seen.
  Select(d->ListBox1, {0});
  platform_.answers = {MessageResult::Yes};
  d->BitBtn11Click();
  EXPECT_EQ(FileNames(file), (std::vector<std::string>{"Чужой", "А", "Б"}));
  EXPECT_NE(Messages().find("изменился"), std::string::npos) << Messages();
  EXPECT_EQ(ListNames(d->ListBox1), FileNames(file)) << "and the list shows the file again";
}

TEST_F(ChartFilePanelTest, AddRefusesFieldsThatAreNoChart) {
  const fs::path file = folder_ / "a.qvm";
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("А", 1)}, file));
  RememberFile(file);
  auto d = Open();
  // February has no 30th day. Adding checks the fields as OK does and names the day, and the file
  // keeps its one record.
  d->MonthEdit->SetValue(2);
  d->DayEdit->SetValue(30);
  d->BitBtn2Click();
  EXPECT_EQ(FileNames(file), (std::vector<std::string>{"А"}));
  EXPECT_NE(Messages().find("«День»"), std::string::npos) << Messages();
}

TEST_F(ChartFilePanelTest, NewFileMakesOnlyNewChartFilesAndOpensThem) {
  auto d = Open();
  const fs::path existing = folder_ / "kept.qvm";
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Сохранить", 1)}, existing));
  const std::string bytes = ReadFile(existing);
  // The answers are used in order, one by each click on the new-file button: a file that exists, a
  // name of the wrong kind, and a new chart file.
  platform_.saveAnswers = {QString::fromStdString(existing.string()),
                           QString::fromStdString((folder_ / "notes.txt").string()),
                           QString::fromStdString((folder_ / "sub" / "new.ddd").string())};
  fs::create_directories(folder_ / "sub");
  d->BitBtn3Click();  // an existing file is left as it is
  EXPECT_EQ(ReadFile(existing), bytes);
  ASSERT_EQ(platform_.messages.size(), 1u);
  // The save window is not asked to confirm an overwrite, because an existing file is refused
  // afterwards in any case.
  EXPECT_FALSE(platform_.saveRequests[0].confirmOverwrite);
  EXPECT_EQ(platform_.saveRequests[0].folder.toStdString(), folder_.string() + "/");
  EXPECT_EQ(platform_.saveRequests[0].defaultSuffix, "WDD");
  d->BitBtn3Click();  // not a chart file kind
  EXPECT_FALSE(fs::exists(folder_ / "notes.txt"));
  EXPECT_EQ(platform_.messages.size(), 2u);
  d->BitBtn3Click();  // a new one: empty, chosen, ready for "Добавить"
  // The new file has no bytes at all and still counts as a chart file: it is listed with no
  // records, and the first one can be added to it.
  EXPECT_EQ(fs::file_size(folder_ / "sub" / "new.ddd"), 0u);
  EXPECT_EQ(d->FileListBox1->FileName(), (folder_ / "sub" / "new.ddd").string());
  EXPECT_EQ(d->ListBox1->count(), 0);
  d->BitBtn2Click();
  EXPECT_EQ(FileNames(folder_ / "sub" / "new.ddd"), (std::vector<std::string>{"Поля"}));
}

TEST_F(ChartFilePanelTest, EnterInTheListsIsTheListsOwnAndInTheRecordsExports) {
  const fs::path file = folder_ / "a.wdd";
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Экспорт", 4)}, file));
  RememberFile(file);
  auto d = Open();
  // The event goes straight to the focused control. A key the control does not accept is passed on
  // to its parents, and a QDialog answers Enter by pressing its default button.
  auto enter = [](QWidget* w) {
    w->setFocus();
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  // Both lists have to take Enter themselves. If it went on to the dialog, it would close the
  // dialog as OK does.
  enter(d->DirectoryListBox1);
  enter(d->FileListBox1);
  EXPECT_TRUE(d->isVisible()) << "no OK from a list";
  enter(d->ListBox1);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->NameEdit->text().toStdString(), "Экспорт");
  enter(d->NameEdit);
  EXPECT_EQ(d->result(), QDialog::Accepted) << "Enter in a field is OK";
}

TEST_F(ChartFilePanelTest, ThePlaceIsRememberedFromOneOpeningToTheNext) {
  fs::create_directories(folder_ / "charts");
  const fs::path file = folder_ / "charts" / "b.wdd";
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("А", 1), SampleRecord("Б", 2)}, file));
  {
    auto d = Open();
    EXPECT_EQ(d->DirectoryListBox1->Directory(), folder_.string()) << "the first opening starts in the program folder";
    ASSERT_TRUE(d->DirectoryListBox1->SetDirectory((folder_ / "charts").string()));
    // The directory was set from code, so the handler a user's change would run is called by hand.
    // It comes before the file is chosen, because the file is looked for in the new folder.
    d->DirectoryOutline1Change();
    ASSERT_TRUE(d->FileListBox1->SetFileName("b.wdd"));
    d->FileListBox1Click();
    d->ListBox1->setCurrentRow(1);
    // Closing by Cancel is enough to save the place, so remembering does not depend on OK.
    d->reject();
  }
  // Taken after the dialog has closed, because the place is written to the settings then.
  const SettingsPtr s = CurrentSettings();
  EXPECT_NE(s->D_Data_SaveDrive, ' ');
  EXPECT_EQ(s->D_Data_SaveDirectory, (folder_ / "charts").string());
  EXPECT_EQ(s->D_Data_SaveFileN, file.string());
  EXPECT_EQ(s->D_Data_ListBox1ItemIndex, 1);
  auto again = Open();
  EXPECT_EQ(again->FileListBox1->FileName(), file.string());
  EXPECT_EQ(again->ListBox1->currentRow(), 1);
  again->reject();
  // A place that is gone opens quietly in the program folder.
  fs::remove_all(folder_ / "charts");
  // Emptied so that a message seen after the next opening can come from that opening alone.
  platform_.messages.clear();
  auto gone = Open();
  EXPECT_TRUE(platform_.messages.empty());
  EXPECT_EQ(gone->ListBox1->count(), 0);
}

TEST_F(ChartFilePanelTest, SearchOpensTheFoundRecordAndGlidesThePointerOntoIt) {
  fs::create_directories(folder_ / "deep" / "er");
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Анна", 1)}, folder_ / "a.qvm"));
  const fs::path target = folder_ / "deep" / "er" / "b.tsj";
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Борис", 1), SampleRecord("Stone", 2), SampleRecord("Sting", 3)}, target));
  auto d = Open();
  // The search window is answered while BitBtn6Click runs it. The wait comes first, because a
  // search before the scan has finished could miss files in the deeper folders.
  AnswerModal<TD_FindRecord>([](TD_FindRecord& f) {
    f.WaitForScan();
    // Small letters find Stone first and then Sting, so case does not matter. Sting is the third
    // record of its file, which is row 2.
    f.Edit1->setText("st");
    f.BitBtn3Click();
    f.SpeedButton1Click();  // the next match: Sting
    f.OKBtn->click();
  });
  platform_.cursor = QPoint(3, 4);
  platform_.cursorMoves.clear();
  d->BitBtn6Click();
  EXPECT_EQ(d->FileListBox1->FileName(), target.string());
  EXPECT_EQ(d->DirectoryListBox1->Directory(), target.parent_path().string());
  EXPECT_EQ(d->ListBox1->currentRow(), 2);
  // The glide makes 61 moves: the starting point and 60 steps after it. The last lands exactly on
  // the target, halfway across the list and 5 pixels below its top.
  ASSERT_EQ(platform_.cursorMoves.size(), 61u);
  EXPECT_EQ(platform_.cursorMoves.front(), QPoint(3, 4));
  EXPECT_EQ(platform_.cursorMoves.back(), d->ListBox1->mapToGlobal(QPoint(d->ListBox1->width() / 2, 5)));

  // A stop key pressed before does not stop the next glide; one pressed during it ends it there.
  StopKeyFlag = 1;
  platform_.cursor = QPoint(3, 4);
  platform_.cursorMoves.clear();
  // The fake platform calls this where the glide sleeps, so the key comes after the first move,
  // and the list of moves ends at the starting point.
  platform_.onSleep = [](int) { StopKeyFlag = 1; };
  d->GlideCursorTo(nullptr, d->ListBox1);
  // Taken out again so that no later sleep raises the flag.
  platform_.onSleep = {};
  EXPECT_EQ(platform_.cursorMoves, (std::vector<QPoint>{QPoint(3, 4)}));
}

}  // namespace
}  // namespace orva
