// The chart-file panel: load, export, add and delete in files of the four kinds without touching
// records it did not show, names and atlas towns that read back as shown or are refused, add and
// delete after "Банк Данных", the bank and the favourites that the panel never writes, a file
// changed behind the list, a new file that never replaces one, charts at the year limits, the
// remembered place, and the record search with the glide.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "chartdata/atlas.h"
#include "chartdata/atlasfiles.h"
#include "chartdata/chartdb.h"
#include "chartdata/chartentry.h"
#include "chartdata/favorites.h"
#include "chartdata/gui/chartbankdialog.h"
#include "chartdata/gui/chartdatadialog.h"
#include "chartdata/gui/favoritesdialog.h"
#include "chartdata/gui/folderlists.h"
#include "chartdata/gui/recordsearchdialog.h"
#include "chartdata/gui/towndialog.h"
#include "chartdata_gui_support.h"
#include "core/conv.h"
#include "core/gui/sexagesimaledits.h"

namespace orva {
namespace {

using namespace chartgui;

// An entry that could not be parsed becomes "?", so it still takes up a position, and an expected
// list of names also checks how many entries there are and where the unreadable ones stand.
std::vector<std::string> Names(const std::vector<ChartDbEntry>& entries) {
  std::vector<std::string> names;
  for (const ChartDbEntry& e : entries) names.push_back(e.ok ? e.record.AstName : "?");
  return names;
}

// Reads the file from disk again, independent of any dialog, so comparing it with ListNames()
// shows whether list and file agree. A failed read is recorded by EXPECT_TRUE but does not stop
// the test; the names of whatever was read are still returned.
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

// The tests press the dialog's handlers directly and let platform_ play the user: answers for
// message boxes and paths for the save dialog are queued before the click that needs them, and the
// messages and pointer moves it caused are read back afterwards. folder_ doubles as the program
// folder, which is why files put there under the bank's or the favourites' name are treated as the
// real ones.
class ChartFilePanelTest : public ChartDataFixture {
 protected:
  // The panel's remembered place points at the file, so that the dialog opens on it.
  void RememberFile(const fs::path& file, int index = 0) {
    // Has to run before Open(), because the dialog takes the remembered place from the settings
    // while it opens. The index counts from 0, so 1 makes the second record current.
    UpdateSettings([&](Settings& s) {
      s.D_Data_SaveDrive = '/';
      s.D_Data_SaveDirectory = file.parent_path().string();
      s.D_Data_SaveFileN = file.string();
      s.D_Data_ListBox1ItemIndex = index;
    });
  }
  // A shown dialog for the natal chart with the panel and its write buttons.
  std::unique_ptr<TDATA_DLG> Open() {
    // "Поля" fills the name field, so an Add without further typing stores a record of that name.
    // The caller owns the dialog, and it is shown without being modal, so the test goes on while
    // it is open.
    auto d = std::make_unique<TDATA_DLG>();
    d->Prepare(SampleChart("Поля"), QFont(), "Natal", true, true, true, false);
    d->show();
    return d;
  }
  // The rows must exist and the list must not be empty: item() gives null for a row out of range,
  // and the first row is read without a check.
  void Select(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows) list->item(r)->setSelected(true);
    // The Current flag alone moves the current row without clearing or selecting anything. The
    // overload without a flag could replace the selection just made, and a delete of two records
    // would turn into a delete of one.
    list->setCurrentRow(*rows.begin(), QItemSelectionModel::Current);
  }
};

TEST_F(ChartFilePanelTest, LoadExportAddAndDeleteInEveryKind) {
  for (const char* ext : {".qvm", ".WDD", ".tsj", ".ddd"}) {
    SCOPED_TRACE(ext);
    const fs::path file = folder_ / (std::string("charts") + ext);
    ASSERT_TRUE(WriteChartDbFile({SampleRecord("Один", 1), SampleRecord("Два", 2), SampleRecord("Три", 3)}, file));
    // Index 1 is "Два", stored with day 2, so the export below proves with both name and day that
    // the remembered record was taken and not simply the first.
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
    EXPECT_EQ(ListNames(d->ListBox1), FileNames(file));

    // Delete two selected records: the others stay in their order.
    Select(d->ListBox1, {0, 2});
    platform_.answers = {MessageResult::Yes};
    d->BitBtn11Click();
    // This one is an ASSERT because back() on an empty list of messages is undefined.
    ASSERT_FALSE(platform_.messages.empty());
    EXPECT_EQ(platform_.messages.back().text, "Do you want delete 2 charts");
    EXPECT_EQ(platform_.messages.back().caption, "");
    EXPECT_EQ(FileNames(file), (std::vector<std::string>{"Два", "Четыре"}));
    EXPECT_EQ(ListNames(d->ListBox1), FileNames(file));

    // No keeps them, and still reads the file again.
    const std::string bytes = ReadFile(file);
    Select(d->ListBox1, {0});
    platform_.answers = {MessageResult::No};
    d->BitBtn11Click();
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(ListNames(d->ListBox1), FileNames(file));
    d->reject();
  }
}

// Each row is typed once into one dialog and then stored in five places: the four file kinds and
// the favourites. A store either gives back the folded text or refuses with one message that names
// the field and leaves its file unchanged.
TEST_F(ChartFilePanelTest, EveryNameAndAtlasTownReadsBackAsShownOrTheSaveIsRefusedNamingTheField) {
  ResetAtlasSelection();
  // Linking puts the atlas into the test folder under the file names the program uses, without
  // copying the data.
  for (const char* name : {AtlasTownsFileName, AtlasIndexFileName, AtlasMapFileName})
    fs::create_symlink(fs::path(ORVA_DATA_DIR) / name, folder_ / name);
  const struct Row {
    const char* typed;   // the name typed
    // Empty in the last row, where all five stores refuse and the loop moves on before it compares
    // names.
    const char* folded;  // as the files hold it
    const char* country;
    const char* town;    // chosen in the atlas
    const char* shown;   // the place the dialog shows for it
    // The field a store refuses, for qvm, wdd, tsj, ddd and the favourites ("" where it saves).
    const char* refused[5];
  } rows[] = {
      {"Zoë Müller", "Zoe Muller", "Brazil", "São Paulo", "Sao Paulo", {"", "", "", "", ""}},
      {"Jürgen Weiß-Łukasiewicz", "Jurgen Weiss-Lukasiewicz", "Poland", "Kraków", "Krakow", {"", "", "", "", ""}},
      {"Þóra Ærø", "Thora Aero", "Iceland", "Þorlákshöfn", "Thorlakshofn", {"", "", "", "", ""}},
      {"Анна Ёлкина", "Анна Ёлкина", "Switzerland", "Zürich", "Zurich", {"", "", "", "", ""}},
      {"Ola «Nord»", "Ola «Nord»", "Norway", "Tromsø", "Tromso", {"", "", "", "«Имя»", ""}},
      {"Anna", "Anna", "Greece", "Mosynopolis, Maximianopolis, Μαξιμιανούπολις",
       "Mosynopolis, Maximianopolis, Μαξιμιανούπολις", {"«Место»", "«Место»", "", "", "«Место»"}},
      {"ǂKxʼau", "", "Brazil", "São Paulo", "Sao Paulo", {"«Имя»", "«Имя»", "«Имя»", "«Имя»", "«Имя»"}},
  };
  const char* kinds[] = {"qvm", "wdd", "tsj", "ddd"};
  // Each file starts with a record of its own, so a refused save can be checked against real
  // content. The favourites file is not made here; the first row that saves creates it.
  for (const char* kind : kinds)
    ASSERT_TRUE(WriteChartDbFile({SampleRecord("Первая", 1)}, folder_ / (std::string("charts.") + kind)));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    auto d = Open();
    d->NameEdit->setText(QString::fromUtf8(row.typed));
    // The handler is set up before the button is pressed, because the click does not return until
    // the modal atlas dialog has been closed from inside it.
    AnswerModal<TDD_Towns>([&row](TDD_Towns& atlas) {
      atlas.Edit2->setText(QString::fromUtf8(row.country));
      atlas.Edit3->setText(QString::fromUtf8(row.country));
      atlas.Edit1->setText(QString::fromUtf8(row.town));
      atlas.BitBtn2->click();
    });
    d->ButtonChooseTownClick();
    // Stops the test if the atlas gave another town, since the five stores below would then be
    // checked against the wrong place.
    ASSERT_EQ(d->PlaceEdit->text().toStdString(), row.shown);
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(k < 4 ? kinds[k] : "favourites");
      const fs::path file = k < 4 ? folder_ / (std::string("charts.") + kinds[k]) : folder_ / FavoritesFileName;
      const std::string before = fs::exists(file) ? ReadFile(file) : std::string();
      platform_.messages.clear();
      if (k < 4) {
        // Switches the same dialog to the next file while the typed name and the chosen place stay
        // in the fields.
        d->OpenChartFile(folder_.string(), file.string(), true);
        d->BitBtn2Click();
      } else {
        AnswerModal<TDD_Favorite>([](TDD_Favorite& f) { f.SpeedButton1Click(); });
        d->SpeedButton34Click();
      }
      // The refusals follow what a store can hold. "Ola «Nord»" fails in ".ddd" alone, whose text
      // is DOS 866, a code page without those quotation marks. The Greek town fails on its place
      // in qvm, wdd and the favourites, but not in tsj and ddd, whose place is not compared below
      // either.
      const std::string refused = row.refused[k];
      if (!refused.empty()) {
        ASSERT_EQ(platform_.messages.size(), 1u);
        // A result of 0 from find() means the message begins with the field's name; a mention
        // further on would not be enough.
        EXPECT_EQ(platform_.messages[0].text.toStdString().find("Поле " + refused), 0u) << Messages();
        EXPECT_EQ(k < 4 || fs::exists(file) ? ReadFile(file) : std::string(), before) << "nothing written";
        continue;
      }
      EXPECT_EQ(Messages(), "");
      std::vector<ChartDbEntry> entries;
      ASSERT_TRUE(ReadChartDbEntries(file, entries));
      ASSERT_FALSE(entries.empty());
      // A new record goes behind the others in the favourites as well as in the chart files, so
      // the last entry is the one just saved.
      const ChartDbRecord& back = entries.back().record;
      // What each kind keeps of the name: 24 characters in ".TSJ", blanks as "_" in ".DDD".
      std::string name = row.folded;
      // "Jurgen Weiss-Lukasiewicz" is exactly 24 characters after folding, one more than typed
      // because "ß" becomes "ss", so it just fits and must come back whole.
      if (k == 2) name = Utf8Truncate(name, TsjNameMaxLength);
      if (k == 3) name = SpacesToUnderscores(name);
      EXPECT_EQ(back.AstName, name);
      if (k != 2 && k != 3) {
        EXPECT_EQ(back.Place, row.shown);
      }
    }
    d->reject();
  }
}

TEST_F(ChartFilePanelTest, AnUnreadableLineKeepsItsPlaceAndItsBytes) {
  const fs::path file = folder_ / "old.ddd";
  ChartDbRecord a = SampleRecord("Первый", 1), b = SampleRecord("Второй", 2);
  std::string la, lb;
  FormatDddLine(a, la);
  FormatDddLine(b, lb);
  const std::string damaged = "Испорченная_строка без_даты";
  // Written by hand, since WriteChartDbFile() takes records and could not produce the damaged
  // line. The text is DOS 866 with CR LF line ends, as the comparison at the end expects it byte
  // for byte.
  WriteFile(file, EncodeText(la, CodePage::Dos866) + "\r\n" + EncodeText(damaged, CodePage::Dos866) + "\r\n" +
                      EncodeText(lb, CodePage::Dos866) + "\r\n");
  // Index 1 is the damaged line, so the dialog opens with an entry that cannot be exported as the
  // current one.
  RememberFile(file, 1);
  auto d = Open();
  ASSERT_EQ(d->ListBox1->count(), 3);
  EXPECT_EQ(d->ListBox1->item(2)->text().toStdString(), "Второй") << "list positions stay file positions";
  // The timer's handler brings the buttons up to date with the current row. Calling it directly
  // spares the test a wait for the event loop.
  d->Timer1Timer();
  EXPECT_FALSE(d->BitBtn1->isEnabled()) << "an unreadable entry is no chart to export";
  d->ListBox1->setCurrentRow(2);
  d->Timer1Timer();
  EXPECT_TRUE(d->BitBtn1->isEnabled());
  // Deleting the first record leaves the damaged line as it was stored.
  Select(d->ListBox1, {0});
  platform_.answers = {MessageResult::Yes};
  d->BitBtn11Click();
  EXPECT_EQ(ReadFile(file), EncodeText(damaged, CodePage::Dos866) + "\r\n" + EncodeText(lb, CodePage::Dos866) + "\r\n");
}

TEST_F(ChartFilePanelTest, AfterTheChartBankAddWorksOnTheFileAndDeleteIsNotOffered) {
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Банк1@MU,Musician", 1), SampleRecord("Банк2@X,Various cases", 2)},
                               folder_ / ChartBankFileName));
  const fs::path file = folder_ / "mine.wdd";
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Мой", 5)}, file));
  // mine.wdd stays the chosen file throughout. The bank's charts only replace what the record list
  // shows, and that is why Add still has a file to write to.
  RememberFile(file);
  auto d = Open();
  d->Timer1Timer();
  EXPECT_TRUE(d->BitBtn9->isEnabled());
  AnswerModal<TWW_Standard_DB>([](TWW_Standard_DB& bank) {
    bank.BitBtn3Click();  // tick all
    bank.BitBtn6Click();
  });
  d->BitBtn9Click();
  EXPECT_EQ(ListNames(d->ListBox1), (std::vector<std::string>{"Банк1@MU,Musician", "Банк2@X,Various cases"}));
  EXPECT_EQ(d->StaticText1->text(), "2");
  // No row is current after the bank has filled the list, so the position from the former list
  // cannot carry over to a bank chart.
  EXPECT_EQ(d->ListBox1->currentRow(), -1);
  d->ListBox1->setCurrentRow(0);
  d->Timer1Timer();
  EXPECT_FALSE(d->BitBtn11->isEnabled()) << "the list is not the file";
  EXPECT_TRUE(d->BitBtn1->isEnabled());
  d->BitBtn1Click();  // a bank chart into the fields
  d->NameEdit->setText("Новый");
  d->BitBtn2Click();
  // Add wrote one record to the chosen file and then listed that file again. With list and file
  // equal once more, positions in the list are positions in the file and Delete may be offered.
  EXPECT_EQ(FileNames(file), (std::vector<std::string>{"Мой", "Новый"})) << "no bank chart is written";
  EXPECT_EQ(ListNames(d->ListBox1), FileNames(file));
  d->Timer1Timer();
  EXPECT_TRUE(d->BitBtn11->isEnabled());
}

TEST_F(ChartFilePanelTest, TheBankAndTheFavouritesOfTheProgramFolderAreNeverWritten) {
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Банк@MU,Musician", 1)}, folder_ / ChartBankFileName));
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Избранная", 2)}, folder_ / FavoritesFileName));
  for (const char* name : {ChartBankFileName, FavoritesFileName}) {
    SCOPED_TRACE(name);
    const fs::path file = folder_ / name;
    const std::string bytes = ReadFile(file);
    RememberFile(file);
    auto d = Open();
    ASSERT_EQ(d->ListBox1->count(), 1) << "it is read like any chart file";
    platform_.messages.clear();
    d->BitBtn2Click();
    Select(d->ListBox1, {0});
    // Yes is queued on purpose: should the panel ask after all, the delete would go ahead and the
    // comparison of bytes would fail. A question would also raise the count of messages above two.
    platform_.answers = {MessageResult::Yes};
    d->BitBtn11Click();
    ASSERT_EQ(platform_.messages.size(), 2u) << "a refusal each, and no question";
    for (const auto& m : platform_.messages) EXPECT_NE(m.text.indexOf(QString::fromUtf8("ничего не записано")), -1);
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(d->ListBox1->count(), 1);
    d->reject();
  }
  // Nor is either made anew there.
  fs::remove(folder_ / ChartBankFileName);
  // With the bank gone there is nothing to overwrite, so the "file exists" rule cannot be what
  // refuses here; the name in the program folder alone must be enough.
  auto d = Open();
  platform_.messages.clear();
  platform_.saveAnswers = {QString::fromStdString((folder_ / ChartBankFileName).string())};
  d->BitBtn3Click();
  EXPECT_FALSE(fs::exists(folder_ / ChartBankFileName));
  EXPECT_EQ(platform_.messages.size(), 1u);
}

TEST_F(ChartFilePanelTest, ABankThatIsNoPlainFileIsReportedNotShownEmpty) {
  struct Case {
    const char* kind;
    // ASSERT_EQ inside a lambda leaves only the lambda, which must return void; the test itself
    // would go on.
    std::function<void(const fs::path&)> make;
    const char* why;
  } cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a plain file"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder"},
      {"link loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const fs::path bank = folder_ / ChartBankFileName;
    // Opening a FIFO for plain reading waits until someone writes to it, so a bank reader that did
    // not look at the file type first would hang here. The link in the third case points to its
    // own name, and following it fails with the system's text for a link loop.
    c.make(bank);
    auto d = Open();
    d->Timer1Timer();
    // The button stays enabled although the bank cannot be read. Pressing it is what brings up the
    // reason, with the path.
    EXPECT_TRUE(d->BitBtn9->isEnabled());
    platform_.messages.clear();
    AnswerModal<TWW_Standard_DB>([](TWW_Standard_DB& b) { b.reject(); });
    d->BitBtn9Click();
    EXPECT_NE(Messages().find(c.why), std::string::npos) << Messages();
    EXPECT_NE(Messages().find(bank.string()), std::string::npos) << Messages();
    d->reject();
    // Clears the path for the next case. remove() takes away a link itself without following it,
    // and it also removes an empty folder.
    fs::remove(bank);
  }
}

TEST_F(ChartFilePanelTest, DeleteRefusesAFileChangedSinceItWasListed) {
  const fs::path file = folder_ / "shared.qvm";
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("А", 1), SampleRecord("Б", 2)}, file));
  RememberFile(file);
  auto d = Open();
  // Another program puts a record in front.
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Чужой", 9), SampleRecord("А", 1), SampleRecord("Б", 2)}, file));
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
  // Month 2 and day 30 are each possible in their own field; only together are they no date. The
  // refusal must name the day and leave the file with its one record.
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
  // One answer is used up by each click on "new file" below, in this order: an existing chart
  // file, a wrong suffix, and a path in a subfolder.
  platform_.saveAnswers = {QString::fromStdString(existing.string()),
                           QString::fromStdString((folder_ / "notes.txt").string()),
                           QString::fromStdString((folder_ / "sub" / "new.ddd").string())};
  fs::create_directories(folder_ / "sub");
  d->BitBtn3Click();  // an existing file is left as it is
  EXPECT_EQ(ReadFile(existing), bytes);
  ASSERT_EQ(platform_.messages.size(), 1u);
  // The save dialog is told not to offer overwriting, because the panel refuses an existing file
  // itself.
  EXPECT_FALSE(platform_.saveRequests[0].confirmOverwrite);
  EXPECT_EQ(platform_.saveRequests[0].folder.toStdString(), folder_.string() + "/");
  EXPECT_EQ(platform_.saveRequests[0].defaultSuffix, "WDD");
  d->BitBtn3Click();  // not a chart file kind
  EXPECT_FALSE(fs::exists(folder_ / "notes.txt"));
  EXPECT_EQ(platform_.messages.size(), 2u);
  d->BitBtn3Click();  // a new one: empty, chosen, ready for "Добавить"
  // A file of 0 bytes is a valid chart file without records, so it can be chosen and listed at
  // once, and the first Add makes it a file of one.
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
  // sendEvent() delivers the key at once, and a key press that a widget leaves unaccepted goes on
  // to its parent. From a list that did not take Enter it would reach the dialog and close it as
  // OK.
  auto enter = [](QWidget* w) {
    w->setFocus();
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  enter(d->DirectoryListBox1);
  enter(d->FileListBox1);
  EXPECT_TRUE(d->isVisible()) << "no OK from a list";
  enter(d->ListBox1);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->NameEdit->text().toStdString(), "Экспорт");
  // Comes last because it closes the dialog. The same key that the lists kept to themselves goes
  // through from a line edit.
  enter(d->NameEdit);
  EXPECT_EQ(d->result(), QDialog::Accepted) << "Enter in a field is OK";
}

TEST_F(ChartFilePanelTest, ThePlaceIsRememberedFromOneOpeningToTheNext) {
  fs::create_directories(folder_ / "charts");
  const fs::path file = folder_ / "charts" / "b.wdd";
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("А", 1), SampleRecord("Б", 2)}, file));
  {
    // The block destroys the first dialog before the settings are read. It is closed with
    // reject(), so the place has to be remembered after a cancel too.
    auto d = Open();
    EXPECT_EQ(d->DirectoryListBox1->Directory(), folder_.string()) << "the first opening starts in the program folder";
    ASSERT_TRUE(d->DirectoryListBox1->SetDirectory((folder_ / "charts").string()));
    d->DirectoryOutline1Change();
    ASSERT_TRUE(d->FileListBox1->SetFileName("b.wdd"));
    d->FileListBox1Click();
    d->ListBox1->setCurrentRow(1);
    d->reject();
  }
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
  platform_.messages.clear();
  auto gone = Open();
  EXPECT_TRUE(platform_.messages.empty());
  EXPECT_EQ(gone->ListBox1->count(), 0);
}

TEST_F(ChartFilePanelTest, ChartsAtTheYearLimitsStayReadableAndEditable) {
  // In ".DDD" the dialog's first and last local days can fall outside its years, in Universal Time.
  const fs::path file = folder_ / "limits.ddd";
  WriteFile(file, "Early 31.12.-2501.21:3000(55.4500,37.3500)\r\nLate 1.1.3501.2:3000(55.4500,37.3500)\r\n");
  RememberFile(file, 0);
  auto d = Open();
  ASSERT_EQ(ListNames(d->ListBox1), (std::vector<std::string>{"Early", "Late"}));
  // Added copies go to the end, so rows 0 and 1 remain the two original lines. The file grows to 3
  // records after the first pass and 4 after the second, which is 3 + row.
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    d->ListBox1->setCurrentRow(row);
    d->BitBtn1Click();
    EXPECT_EQ(d->YearEdit->text().toStdString(), row == 0 ? "-2501" : "3501");
    // Edited (its place) and added again: it goes back to the file as it was.
    d->PlaceEdit->setText("Moskva");
    platform_.messages.clear();
    d->BitBtn2Click();
    EXPECT_EQ(Messages(), "");
    std::vector<ChartDbEntry> entries;
    ASSERT_TRUE(ReadChartDbEntries(file, entries));
    ASSERT_EQ(entries.size(), 3u + row);
    EXPECT_EQ(entries.back().record.IYear, row == 0 ? -2501 : 3501);
    // Add has filled the list anew, so the row is chosen again. After the last pass "Late" is
    // current, and the export and OK below run with the year 3501.
    d->ListBox1->setCurrentRow(row);
  }
  d->BitBtn1Click();
  d->OKBtnClick();
  EXPECT_EQ(Messages(), "");
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST_F(ChartFilePanelTest, SearchOpensTheFoundRecordAndGlidesThePointerOntoIt) {
  fs::create_directories(folder_ / "deep" / "er");
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Анна", 1)}, folder_ / "a.qvm"));
  const fs::path target = folder_ / "deep" / "er" / "b.tsj";
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Борис", 1), SampleRecord("Stone", 2), SampleRecord("Sting", 3)}, target));
  auto d = Open();
  AnswerModal<TD_FindRecord>([](TD_FindRecord& f) {
    // The files are scanned in the background; a search before the scan is finished might not see
    // b.tsj yet.
    f.WaitForScan();
    // Lower-case "st" finds "Stone" and then "Sting", so case does not count, and the second match
    // is row 2 of the file.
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
  // 61 positions are 60 steps with both ends included: the first is where the pointer stood, the
  // last the middle of the list's width, 5 pixels below its top.
  ASSERT_EQ(platform_.cursorMoves.size(), 61u);
  EXPECT_EQ(platform_.cursorMoves.front(), QPoint(3, 4));
  EXPECT_EQ(platform_.cursorMoves.back(), d->ListBox1->mapToGlobal(QPoint(d->ListBox1->width() / 2, 5)));

  // A stop key pressed before does not stop the next glide; one pressed during it ends it there.
  StopKeyFlag = 1;
  platform_.cursor = QPoint(3, 4);
  platform_.cursorMoves.clear();
  platform_.onSleep = [](int) { StopKeyFlag = 1; };
  d->GlideCursorTo(nullptr, d->ListBox1);
  // The hook is taken off again so that no later pause in this test raises the stop flag.
  platform_.onSleep = {};
  EXPECT_EQ(platform_.cursorMoves, (std::vector<QPoint>{QPoint(3, 4)}));
}

// ---- large files and names that are not UTF-8

TEST_F(ChartFilePanelTest, ALongPassShowsTheProgressWindowAndAFileTooLargeIsReportedAtOnce) {
  const fs::path file = folder_ / "large.qvm";
  std::vector<ChartDbRecord> records;
  // 1 + i % 28 stays within 1 to 28, for example 28 for i = 27 and 1 again for i = 28, so the date
  // exists in every month.
  for (int i = 0; i < 5000; ++i) records.push_back(SampleRecord("Карта " + std::to_string(i), 1 + i % 28));
  ASSERT_TRUE(WriteChartDbFile(records, file));
  auto d = Open();
  ProgressWindowWatch watch;
  // Loading, adding and deleting each show the window once, however many passes they make.
  watch.PostEvent();
  ASSERT_TRUE(d->FileListBox1->SetFileName("large.qvm"));  // chosen by the keyboard: loaded
  EXPECT_EQ(d->ListBox1->count(), 5000);
  EXPECT_EQ(watch.shows, 1);
  EXPECT_EQ(watch.closes, 1);
  EXPECT_TRUE(watch.eventsRan) << "the windows repaint during the read";
  EXPECT_NE(std::find(watch.percents.begin(), watch.percents.end(), 100), watch.percents.end());
  d->BitBtn2Click();
  EXPECT_EQ(watch.shows, 2);
  EXPECT_EQ(d->ListBox1->count(), 5001);
  Select(d->ListBox1, {0, 1});
  platform_.answers = {MessageResult::Yes};
  watch.PostEvent();
  d->BitBtn11Click();
  EXPECT_EQ(watch.shows, 3);
  EXPECT_EQ(watch.closes, 3);
  EXPECT_TRUE(watch.eventsRan);
  // 5000 loaded, one added and two deleted leave 4999.
  EXPECT_EQ(d->ListBox1->count(), 4999);

  // A file of more records than a chart file holds is refused at once, its size alone telling.
  const fs::path huge = folder_ / "huge.wdd";
  WriteFile(huge, "");
  // resize_file() extends the file without writing 2 GiB of data. The expected message fits 228
  // bytes a record: 2147483648 / 228, rounded down, is 9418787, far above the limit of 250000.
  fs::resize_file(huge, std::uintmax_t{2} << 30);
  // The file was made after the folder had been listed, so the list must be read again before the
  // name can be chosen.
  d->FileListBox1->Refresh();
  ASSERT_TRUE(d->FileListBox1->SetFileName("huge.wdd"));
  platform_.messages.clear();
  d->FileListBox1Click();
  EXPECT_EQ(d->ListBox1->count(), 0);
  EXPECT_EQ(d->StaticText1->text(), "0");
  EXPECT_NE(Messages().find("\"" + huge.string() + "\" is too large for a chart file (9418787 records, at most 250000)"),
            std::string::npos)
      << Messages();
}

TEST_F(ChartFilePanelTest, NamesThatAreNotUtf8AreListedShownAndOpenedByTheirBytes) {
  // Names unpacked from an archive in Windows-1251: "архив" and "пётр.wdd".
  const fs::path archive = folder_ / "\xE0\xF0\xF5\xE8\xE2";
  // A hex escape takes in every hex digit that follows it. It ends before ".wdd" because a dot is
  // none; a name going on with a letter from a to f would need the literal split.
  const fs::path file = archive / "\xEF\xB8\xF2\xF0.wdd";
  fs::create_directories(archive);
  ASSERT_TRUE(WriteChartDbFile({SampleRecord("Пётр", 1), SampleRecord("Stone", 2)}, file));
  EXPECT_EQ(ShownName(file.string()).toStdString(), ShownName(folder_.string()).toStdString() + "/архив/пётр.wdd");
  // A message can mix both encodings. The name's bytes are shown as Windows-1251 while the UTF-8
  // word after it stays as it is, so the text is not converted as a whole.
  EXPECT_EQ(ShownName("Cannot open \"/x/\xEF\xB8\xF2\xF0.wdd\": нет"), QString::fromUtf8("Cannot open \"/x/пётр.wdd\": нет"));

  auto d = Open();
  // The folder is listed under its shown name and opened by its bytes.
  const QList<QListWidgetItem*> folders = d->DirectoryListBox1->findItems(QString::fromUtf8("архив"), Qt::MatchEndsWith);
  ASSERT_EQ(folders.size(), 1);
  // Emits the signal that a double click or Enter on the item would cause, so the list's own
  // connected handler opens the folder.
  emit d->DirectoryListBox1->itemActivated(folders[0]);
  EXPECT_EQ(d->DirectoryListBox1->Directory(), archive.string());
  ASSERT_EQ(d->FileListBox1->count(), 1);
  EXPECT_EQ(d->FileListBox1->item(0)->text(), QString::fromUtf8("пётр.wdd"));
  d->FileListBox1->setCurrentRow(0);
  d->FileListBox1->item(0)->setSelected(true);
  platform_.messages.clear();
  d->FileListBox1Click();
  EXPECT_EQ(Messages(), "");
  EXPECT_EQ(d->FileListBox1->FileName(), file.string());
  EXPECT_EQ(ListNames(d->ListBox1), (std::vector<std::string>{"Пётр", "Stone"}));
  d->NameEdit->setText("Добавлен");
  d->BitBtn2Click();
  Select(d->ListBox1, {0});
  platform_.answers = {MessageResult::Yes};
  d->BitBtn11Click();
  // Messages() has collected everything since it was cleared before the file was opened. The
  // delete question standing alone shows that neither the opening nor the add complained about the
  // name.
  EXPECT_EQ(Messages(), "Do you want delete 1 charts\n");
  EXPECT_EQ(FileNames(file), (std::vector<std::string>{"Stone", "Добавлен"}));
  d->ListBox1->setCurrentRow(1);
  d->reject();
  // The settings keep the path's bytes, not the shown name; a path rebuilt from the shown text
  // would not exist on disk.
  EXPECT_EQ(CurrentSettings()->D_Data_SaveFileN, file.string());

  // The next opening comes back to it; the record search walks to it, finds it and hands it over.
  auto again = Open();
  EXPECT_EQ(again->FileListBox1->FileName(), file.string());
  EXPECT_EQ(again->ListBox1->currentRow(), 1);
  // Going back to the top folder takes the panel off the file, so the search has to come down
  // through the oddly named folder by itself, and the last two checks cannot pass on the
  // remembered place.
  again->DirectoryListBox1->SetDirectory(folder_.string());
  again->DirectoryOutline1Change();
  AnswerModal<TD_FindRecord>([&](TD_FindRecord& f) {
    f.WaitForScan();
    ASSERT_EQ(f.ListBox1->count(), 1);
    EXPECT_EQ(f.ListBox1->item(0)->text(), ShownName(file.string()));
    // Lower-case "доб" must find "Добавлен", so ignoring case holds for Cyrillic as well. The list
    // shows the readable name while MatchedFiles holds the path by its bytes, the form in which it
    // is handed back.
    f.Edit1->setText("доб");
    f.BitBtn3Click();
    EXPECT_EQ(f.MatchedFiles, (std::set<std::string>{file.string()}));
    EXPECT_EQ(f.ListBox2->currentRow(), 1);
    f.OKBtn->click();
  });
  again->BitBtn6Click();
  EXPECT_EQ(again->FileListBox1->FileName(), file.string());
  EXPECT_EQ(again->ListBox1->currentRow(), 1);
}

}  // namespace
}  // namespace orva
