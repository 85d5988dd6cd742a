// Favourites, the chart bank's categories and the record search's file walk and name match.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chartdata/favorites.h"
#include "chartdata/recordsearch.h"
#include "chartfiles_testing.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using filetest::ReadBytes;
using filetest::TempDir;

// Exercises the favourites file, the chart bank and the record search on real files in temporary
// folders. Favourites are kept twice, as a list in memory and as fixed-size records on disk, and
// the tests check that the two agree after each add, delete or failed save. The bank tests cover
// its detection, its write protection and the category held in a chart's name. The search tests go
// from collecting files, through walking a tree and matching one name, to looking for a name
// inside a file.
void Touch(const fs::path& p, const std::string& bytes = {}) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Charts from here differ in their name alone unless a test changes more, so the tests tell
// entries apart by AstName. The Cyrillic place and address also send non-ASCII text through each
// save.
ChartRecord Chart(const std::string& name) {
  ChartRecord c;
  c.AstName = name;
  c.Moment.IYear = 1984;
  c.Moment.IMonth = 6;
  c.Moment.IDay = 15;
  c.Moment.DHNatal = 8.15;
  c.Moment.DGreen = 4.0;
  c.Moment.Place = "Баку";
  c.Moment.DLatitude = 40.23;
  c.Moment.DLongitude = 49.52;
  c.Address.FirstLine = "адрес";
  return c;
}

// ---- favourites

TEST(FavoritesTest, MissingFileGivesAnEmptyListAndAddingCreatesIt) {
  TempDir dir;
  // Starts with two blank entries to show that loading replaces the list instead of adding to it.
  std::vector<ChartDbRecord> entries(2);
  ASSERT_TRUE(LoadFavorites(entries, dir.path()));
  EXPECT_TRUE(entries.empty());

  // With umask 027 a file created as 0666 ends as 0640: owner read and write, group read. The
  // umask belongs to the whole process, so it is put back straight after the call.
  const mode_t umaskBefore = ::umask(027);  // the new file takes the user's umask
  ASSERT_TRUE(AddFavorite(entries, Chart("Ира"), dir.path()));
  ::umask(umaskBefore);
  EXPECT_EQ(fs::status(dir / "Favirite.qvm").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(AddFavorite(entries, Chart("Ира"), dir.path()));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], entries[1]);  // the same chart twice gives two equal entries
  EXPECT_EQ(entries[0].AstName, "Ира");
  EXPECT_EQ(entries[0].Place, "Баку");
  EXPECT_EQ(entries[0].Loaded, 1);
  EXPECT_EQ(entries[0].Status, 0);
  EXPECT_EQ(entries[0].Address.FirstLine, "адрес");
  // The file is nothing but records of 369 bytes, with no header, so its size gives the number of
  // entries.
  EXPECT_EQ(ReadBytes(dir / "Favirite.qvm").size(), 2u * 369);

  ASSERT_TRUE(AddFavorite(entries, Chart("Олег"), dir.path()));
  // Removes one of the two equal entries by index; the other stays, and Олег moves up to index 1.
  ASSERT_TRUE(DeleteFavorite(entries, 0, dir.path()));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].AstName, "Олег");

  std::vector<ChartDbRecord> again;
  ASSERT_TRUE(LoadFavorites(again, dir.path()));
  EXPECT_EQ(again, entries);
  ClearFavorites(again);
  EXPECT_TRUE(again.empty());
}

TEST(FavoritesTest, EveryEntryReadGetsLoaded) {
  TempDir dir;
  ChartDbRecord r;
  r.AstName = "x";
  // Stored as 0 and expected back as 1: loading sets the flag whatever the file holds.
  r.Loaded = 0;
  ASSERT_TRUE(WriteChartDbFile({r}, dir / "Favirite.qvm"));
  std::vector<ChartDbRecord> entries;
  ASSERT_TRUE(LoadFavorites(entries, dir.path()));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Loaded, 1);
}

TEST(FavoritesTest, DeletedEntriesAreLeftOutOfTheNextSave) {
  // Two stored records laid out by offset: name at 125, Status at 227.
  auto record = [](const std::string& name, unsigned char status) {
    // The record is built by hand to reach a status that the add and delete calls here do not
    // leave in a file. Strings are stored as a length byte followed by the text, so the name's
    // length goes to 125 and its letters start at 126.
    std::string b(369, '\0');
    b[125] = static_cast<char>(name.size());
    b.replace(126, name.size(), name);
    b[226] = 1;
    b[227] = static_cast<char>(status);
    return b;
  };
  TempDir dir;
  Touch(dir / "Favirite.qvm", record("Keep", 0) + record("Gone", 6));
  std::vector<ChartDbRecord> entries;
  ASSERT_TRUE(LoadFavorites(entries, dir.path()));
  // Loading keeps the deleted entry in the list with its status; it is the next save that drops
  // it.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].Status, 6);

  ASSERT_TRUE(AddFavorite(entries, Chart("New"), dir.path()));
  // Two loaded, one added and the deleted one dropped: the list in memory shrinks together with
  // the file.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].AstName, "Keep");
  EXPECT_EQ(entries[1].AstName, "New");
  const std::string stored = ReadBytes(dir / "Favirite.qvm");
  ASSERT_EQ(stored.size(), 2u * 369);
  // Five bytes: the length 4 and the four letters. The escape ends at K because K is no hex digit;
  // a name starting with A to F would be read as part of the escape.
  EXPECT_EQ(stored.substr(125, 5), "\x04Keep");
  EXPECT_EQ(stored.substr(369 + 125, 4), "\x03New");
}

// Returning false makes the rewrite fail, which simulates a disk error without needing one.
bool FailingHook(const fs::path&) { return false; }

TEST(FavoritesTest, FailedSaveLeavesTheFileAndReportsIt) {
  TempDir dir;
  std::vector<ChartDbRecord> entries;
  ASSERT_TRUE(AddFavorite(entries, Chart("A"), dir.path()));
  const std::string before = ReadBytes(dir / "Favirite.qvm");
  // The hook stays set for every later rewrite until it is cleared, so both results are stored
  // first and checked after it has been removed.
  SetRewriteFaultHook(&FailingHook);
  FileResult added = AddFavorite(entries, Chart("B"), dir.path());
  FileResult deleted = DeleteFavorite(entries, 0, dir.path());
  SetRewriteFaultHook(nullptr);
  EXPECT_FALSE(added);
  EXPECT_FALSE(deleted);
  EXPECT_FALSE(added.message.empty());
  EXPECT_EQ(ReadBytes(dir / "Favirite.qvm"), before);
  // Exactly one directory entry means that the failed saves left no temporary file beside the
  // favourites.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(FavoritesTest, AChartTheFileCannotHoldIsNotAddedAndTheFileIsNoOtherOneThanAFile) {
  TempDir dir;
  std::vector<ChartDbRecord> entries;
  // Letters with a close Latin form are folded, and the list takes the folded name so that it
  // equals what a reload would give.
  ASSERT_TRUE(AddFavorite(entries, Chart("Zoë Müller"), dir.path()));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].AstName, "Zoe Muller") << "as the file holds it";
  const std::string before = ReadBytes(dir / "Favirite.qvm");
  ChartRecord greek = Chart("Anna");
  // The name alone would fit; the Greek place is what makes the whole chart be refused, and the
  // message must begin with that field.
  greek.Moment.Place = "Αθήνα";
  const FileResult refused = AddFavorite(entries, greek, dir.path());
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.message.find("Поле «Место»"), 0u) << refused.message;
  EXPECT_EQ(entries.size(), 1u) << "the list keeps what the file holds";
  EXPECT_EQ(ReadBytes(dir / "Favirite.qvm"), before);

  // Only a missing file is an empty list: a link loop in its place is reported.
  TempDir other;
  // The link points to its own name, so opening it fails with ELOOP and not with "no such file".
  // That tells a broken path from a missing one.
  fs::create_symlink("Favirite.qvm", other / "Favirite.qvm");
  const FileResult loop = LoadFavorites(entries, other.path());
  EXPECT_FALSE(loop);
  EXPECT_NE(loop.message.find("Too many levels of symbolic links"), std::string::npos) << loop.message;
}

// ---- chart bank

TEST(ChartBankTest, ExistsWithAnythingOfItsNameSoThatReadingItReportsWhatItIs) {
  TempDir dir;
  EXPECT_FALSE(ChartBankExists(dir.path()));
  Touch(dir / "Kel_db.qvm");
  EXPECT_TRUE(ChartBankExists(dir.path()));
  TempDir folder, fifo, loop;
  fs::create_directory(folder / "Kel_db.qvm");
  // Opening a FIFO for reading normally waits for a writer, so a read that did not check the file
  // type first could hang here instead of failing.
  ASSERT_EQ(::mkfifo((fifo / "Kel_db.qvm").c_str(), 0600), 0);
  fs::create_symlink("Kel_db.qvm", loop / "Kel_db.qvm");
  // Pointers, because a braced list of the folders themselves would have to copy them.
  for (const TempDir* d : {&folder, &fifo, &loop}) {
    EXPECT_TRUE(ChartBankExists(d->path())) << d->path();
    std::vector<ChartDbEntry> entries;
    EXPECT_FALSE(ReadChartDbEntries(d->path() / "Kel_db.qvm", entries));
  }
}

TEST(ChartBankTest, ThePanelWritesNeitherTheBankNorTheFavouritesOfTheProgramFolder) {
  TempDir program, elsewhere;
  Touch(program / "Kel_db.qvm");
  Touch(program / "Favirite.qvm");
  Touch(elsewhere / "Kel_db.qvm");
  fs::create_symlink(program / "Kel_db.qvm", elsewhere / "bank.qvm");
  // A hard link has no target path to follow, so comparing paths cannot recognise it; the file's
  // identity must be compared.
  fs::create_hard_link(program / "Favirite.qvm", elsewhere / "fav.qvm");
  const struct Case {
    fs::path file;
    const char* refusal;  // nullptr: the panel may write it
  } cases[] = {
      {program / "Kel_db.qvm", "Банк Данных"},
      {program.path() / "." / "Kel_db.qvm", "Банк Данных"},
      {elsewhere / "bank.qvm", "Банк Данных"},
      {program / "Favirite.qvm", "избранные карты"},
      {elsewhere / "fav.qvm", "избранные карты"},
      {elsewhere / "Kel_db.qvm", nullptr},  // a file of that name in another folder is a chart file like any
      {program / "charts.qvm", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const FileResult may = ChartFilePanelMayWrite(c.file, program.path());
    EXPECT_EQ(may.ok, c.refusal == nullptr);
    if (c.refusal) {
      EXPECT_NE(may.message.find(c.refusal), std::string::npos) << may.message;
    }
  }
  // Nor as a new file where there is none yet.
  TempDir empty;
  // With no file on disk there is no identity to compare, so the name within the program folder
  // has to decide.
  EXPECT_FALSE(ChartFilePanelMayWrite(empty / "Kel_db.qvm", empty.path()));
  EXPECT_TRUE(ChartFilePanelMayWrite(empty / "new.qvm", empty.path()));
}

// Runs of @ count as one separator and leading ones are skipped. So "Bach@@MU,Musician" still has
// its category second, while in "@MU,Musician" that text is the first word and the category is
// empty.
TEST(ChartBankTest, CategoryIsTheSecondWordAtTheSign) {
  struct Case {
    const char* name;
    const char* category;
  } cases[] = {{"Bach J.S.@MU,Musician", "MU,Musician"},
               {"Bach@@MU,Musician", "MU,Musician"},
               {"No category", ""},
               {"Trailing@", ""},
               {"@MU,Musician", ""},
               {"A@B@C", "B"}};
  for (const Case& c : cases) EXPECT_EQ(BankCategoryOf(c.name), c.category) << c.name;

  const std::vector<std::string> ticked = {"MU,Musician"};
  EXPECT_TRUE(MatchesBankCategory("Bach@MU,Musician", ticked));
  // Categories are compared exactly: an added space or a change of case is enough to miss.
  EXPECT_FALSE(MatchesBankCategory("Bach@MU, Musician", ticked));
  EXPECT_FALSE(MatchesBankCategory("Bach@mu,musician", ticked));
  EXPECT_FALSE(MatchesBankCategory("Bach", ticked));
  // A name without a category does not match even when an empty category is ticked.
  EXPECT_FALSE(MatchesBankCategory("Bach@", {""}));
  EXPECT_EQ(BankCategoryLines.size(), 20u);
  EXPECT_STREQ(BankCategoryLines[1], "MU,Musician");
  EXPECT_STREQ(BankCategoryLines[19], "KP,Psychological diseases; drugs");
}

TEST(ChartBankTest, TickingByCategoriesAccumulates) {
  const std::vector<std::string> names = {"a@MU,Musician", "b@A,Astrologer", "c@MU,Musician", "d",
                                          "e@WS,Scientist"};
  std::vector<bool> ticks(names.size(), false);
  // "e" is ticked beforehand and belongs to neither category used below, so it must come through
  // both calls unchanged.
  ticks[4] = true;
  EXPECT_EQ(ApplyBankCategories(names, ticks, {"MU,Musician", "A,Astrologer"}, true), 3);
  EXPECT_EQ(ticks, (std::vector<bool>{true, true, true, false, true}));
  // Unticking touches the named category alone: "b" is cleared, while "a" and "c" keep the ticks
  // of the first call.
  EXPECT_EQ(ApplyBankCategories(names, ticks, {"A,Astrologer"}, false), 1);
  EXPECT_EQ(ticks, (std::vector<bool>{true, false, true, false, true}));
}

// ---- record search

TEST(RecordSearchTest, CollectsChartFilesByMaskWhateverTheirCase) {
  TempDir dir;
  // "x.qvmx" and "qvm" show that the whole extension must match, dot included; the mixed case
  // shows that letter case does not matter.
  for (const char* f : {"b.qvm", "A.QVM", "c.Ddd", "d.tsj", "e.wdd", "notes.txt", "x.qvmx", "qvm"}) Touch(dir / f);
  // A folder whose name fits the mask must not be listed as a file.
  fs::create_directory(dir / "folder.qvm");
  std::vector<std::string> list;
  ASSERT_TRUE(CollectChartFiles(dir.path().string(), list));
  const std::string d = dir.path().string() + "/";
  // The files were created with b first, so this order comes from sorting.
  EXPECT_EQ(list, (std::vector<std::string>{d + "A.QVM", d + "b.qvm", d + "c.Ddd", d + "d.tsj", d + "e.wdd"}));
}

TEST(RecordSearchTest, WalksTheTreeDepthFirstWithoutFollowingLinks) {
  TempDir dir;
  Touch(dir / "top.qvm");
  Touch(dir / "a/one.ddd");
  Touch(dir / "a/deep/two.WDD");
  Touch(dir / "b/three.tsj");
  // Folders whose name starts with a dot are not entered, so four.qvm is missing from the expected
  // list.
  Touch(dir / ".hidden/four.qvm");
  fs::create_directory_symlink(dir / "a", dir / "link");
  fs::create_directory_symlink(dir.path(), dir / "a/loop");  // would never end if followed
  // This link has a chart file's name but leads to a folder, so it must be neither listed nor
  // entered.
  fs::create_directory_symlink(dir / "b", dir / "linked.qvm");

  std::vector<std::string> list;
  ASSERT_TRUE(ScanDirectoryTree(dir.path().string(), list));
  const std::string d = dir.path().string();
  // A folder's own files come before those of its subfolders, and a branch is finished before the
  // next begins: all of a, then b.
  const std::vector<std::string> once = {d + "/top.qvm", d + "/a/one.ddd", d + "/a/deep/two.WDD", d + "/b/three.tsj"};
  EXPECT_EQ(list, once);

  // A second scan appends the same files again.
  ASSERT_TRUE(ScanDirectoryTree(d + "/", list));
  // The path now ends in a slash, yet the names are built the same, without a double slash.
  EXPECT_EQ(list.size(), 8u);
  EXPECT_EQ(list[4], d + "/top.qvm");

  EXPECT_FALSE(ScanDirectoryTree(d + "/missing", list));
}

TEST(RecordSearchTest, StopFlagEndsTheWalk) {
  TempDir dir;
  Touch(dir / "a.qvm");
  Touch(dir / "sub/b.qvm");
  std::atomic<bool> stop{false};
  int pumps = 0;
  ScanControl control;
  control.stop = &stop;
  // The walk calls pump as it goes, and the second call raises the flag. The lambda holds pumps
  // and stop by reference, so both must outlive the scan.
  control.pump = [&] {
    if (++pumps == 2) stop = true;
  };
  std::vector<std::string> list;
  // Being stopped is no error: the call succeeds and the list keeps what was found until then,
  // here one file.
  ASSERT_TRUE(ScanDirectoryTree(dir.path().string(), list, control));
  EXPECT_EQ(list.size(), 1u);
}

// An empty pattern matches nothing in either mode, not even an empty name. Ignoring case must work
// for Cyrillic as well, including ё and ґ.
TEST(RecordSearchTest, MatchesNamesByModeAndCase) {
  struct Case {
    const char* pattern;
    const char* name;
    int mode;
    bool caseSensitive;
    bool match;
  } cases[] = {
      {"st", "Stone", SearchBeginsWith, false, true},
      {"st", "STONEWALL", SearchBeginsWith, false, true},
      {"st", "Stone", SearchBeginsWith, true, false},
      {"st", "STONEWALL", SearchBeginsWith, true, false},
      {"one", "Stone", SearchBeginsWith, false, false},
      {"one", "Stone", SearchContains, false, true},
      {"ива", "ИВАНОВ Пётр", SearchBeginsWith, false, true},
      {"пётр", "ИВАНОВ ПЁТР", SearchContains, false, true},
      {"пётр", "ИВАНОВ ПЁТР", SearchContains, true, false},
      {"ґ", "Ґанна", SearchBeginsWith, false, true},
      {"", "Stone", SearchContains, false, false},
      {"", "", SearchBeginsWith, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesSearchText(c.pattern, c.name, c.mode, c.caseSensitive), c.match)
        << c.pattern << " / " << c.name << " mode " << c.mode << " case " << c.caseSensitive;
}

TEST(RecordSearchTest, FindsFilesHoldingAMatchingName) {
  TempDir dir;
  ChartDbRecord stone, other;
  stone.AstName = "Stone";
  other.AstName = "Ivanov";
  ASSERT_TRUE(WriteChartDbFile({other, stone}, dir / "a.qvm"));
  ASSERT_TRUE(WriteChartDbFile({other}, dir / "b.wdd"));
  // The text format is read line by line, so the broken first line must not keep the second from
  // being searched.
  Touch(dir / "c.ddd", "broken line\r\nStonewall 1.1.2000\r\n");
  // Five bytes cannot hold one record of 369, so this file is unreadable as a chart file.
  Touch(dir / "d.qvm", "short");
  const std::string d = dir.path().string() + "/";
  EXPECT_TRUE(FileHoldsMatchingRecord(d + "a.qvm", "st", SearchBeginsWith, false));
  EXPECT_FALSE(FileHoldsMatchingRecord(d + "b.wdd", "st", SearchBeginsWith, false));
  EXPECT_TRUE(FileHoldsMatchingRecord(d + "c.ddd", "wall", SearchContains, false));
  // An unreadable or missing file counts as holding no match, so one such file need not end a
  // search over many.
  EXPECT_FALSE(FileHoldsMatchingRecord(d + "d.qvm", "st", SearchBeginsWith, false));
  EXPECT_FALSE(FileHoldsMatchingRecord(d + "missing.qvm", "st", SearchBeginsWith, false));
  EXPECT_FALSE(FileHoldsMatchingRecord(d + "a.qvm", "", SearchContains, false));
}

}  // namespace
}  // namespace orva
