/*
 * Checks TSpecIniFile against real files in a temporary folder that belongs to one test. Most
 * tests put raw bytes on disk with Spit, let an object read them, change its values in memory,
 * save with UpdateFile or the destructor, and compare the bytes with Slurp or the values with a
 * second object. The byte comparisons matter because line ends, blanks and Windows-1251 letters
 * must survive a save. Since the destructor writes pending changes, a test that must leave the
 * file alone calls DiscardChanges first.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "core/ini.h"
#include "core/outsidefile.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR and LF apart, which the line end tests depend on. A file that cannot be
// opened gives an empty string, not an error.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces any earlier content. The stream is closed on return, so the bytes are on disk before an
// ini object opens the file.
void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process number and test name together keep parallel runs apart. A folder left by an earlier
    // process with the same number is cleared first.
    dir_ = fs::temp_directory_path() /
           ("orva-ini-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The hook is shared by all objects, so one left set by a test that stopped early would make
    // saves in later tests fail.
    TSpecIniFile::SetSaveFaultHook({});
    // Must come before the removal: a test may have left the folder read-only, and its entries
    // could then not be deleted.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  // Counts the direct entries of the folder, subfolders included. A result of 1 after a save shows
  // that no temporary file was left beside the ini file.
  int FilesInDir() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

// "Москва" and "Ёлка" in Windows-1251.
const std::string kMoscow1251 = "\xCC\xEE\xF1\xEA\xE2\xE0";
const std::string kYolka1251 = "\xA8\xEB\xEA\xE0";

// Joined at run time from the two constants above, so it must stay below them: objects in one file
// are initialized in order of definition. Several tests compare whole files with this text or with
// its rewritten form, so a changed line here changes their expectations too.
const std::string kSample =
    "; techniques\r\n"
    "[Main]\r\n"
    "Name=" + kMoscow1251 + "\r\n"
    "  Count = 12\r\n"
    "\r\n"
    "\r\n"
    "[" + kYolka1251 + "]\r\n"
    "Hex=0x1F\r\n"
    "Dollar=$10\r\n"
    "Bad=12abc\r\n"
    "Flag=2\r\n"
    "Trailing=a b \r\n"
    "Place = Moscow \t\r\n"
    "odd line without equals\r\n"
    "[Empty]\r\n";

TEST_F(IniFileTest, UnchangedFileIsNeverRewritten) {
  const fs::path file = dir_ / "a.ini";
  Spit(file, kSample);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  {
    TSpecIniFile ini(file.string());
    EXPECT_TRUE(ini.Loaded());
    EXPECT_EQ(ini.ReadString("Main", "Name", ""), "Москва");
    // Section and key are matched without case, so this finds the existing "Name" and compares
    // equal values.
    EXPECT_TRUE(ini.WriteString("MAIN", "name", "Москва"));  // same value: no change
    EXPECT_FALSE(ini.Modified());
    EXPECT_TRUE(ini.UpdateFile());
  }
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  // A save by way of a temporary file and a rename would give the file a new inode even with equal
  // bytes, which the content check alone would not show.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(Slurp(file), kSample);
  EXPECT_EQ(FilesInDir(), 1);
}

TEST_F(IniFileTest, ReadsValues) {
  const fs::path file = dir_ / "a.ini";
  Spit(file, kSample);
  TSpecIniFile ini(file.string());
  // Names come in file order and in the spelling of the file.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Main", "Ёлка", "Empty"}));
  EXPECT_EQ(ini.ReadInteger("main", "COUNT", 0), 12);  // blanks around the key
  EXPECT_EQ(ini.ReadInteger("ёЛКА", "Hex", 0), 31);    // Cyrillic compares without case
  EXPECT_EQ(ini.ReadInteger("Ёлка", "Dollar", 0), 16);
  // "12abc" is rejected as a whole; the leading 12 is not used and the default comes back.
  EXPECT_EQ(ini.ReadInteger("Ёлка", "Bad", -5), -5);
  EXPECT_TRUE(ini.ReadBool("Ёлка", "Flag", false));
  EXPECT_FALSE(ini.ReadBool("Ёлка", "Missing", false));
  EXPECT_EQ(ini.ReadString("Ёлка", "Trailing", ""), "a b");  // blanks around "=" and the value go
  EXPECT_EQ(ini.ReadString("Ёлка", "Place", ""), "Moscow");
  EXPECT_EQ(ini.ReadString("Nowhere", "Name", "def"), "def");
  EXPECT_TRUE(ini.SectionExists("EMPTY"));
  EXPECT_EQ(ini.ReadSectionKeys("Main"), (std::vector<std::string>{"Name", "Count"}));
}

// A missing file is no error: Loaded is false but LoadError stays empty, unlike a file that exists
// and is refused. Saving without changes succeeds and creates nothing.
TEST_F(IniFileTest, MissingFileIsEmpty) {
  TSpecIniFile ini((dir_ / "none.ini").string());
  EXPECT_FALSE(ini.Loaded());
  EXPECT_TRUE(ini.LoadError().empty());
  EXPECT_TRUE(ini.ReadSections().empty());
  EXPECT_EQ(ini.ReadInteger("A", "B", 7), 7);
  EXPECT_TRUE(ini.UpdateFile());
  EXPECT_EQ(FilesInDir(), 0);
}

TEST_F(IniFileTest, ChangedFileIsWrittenWholeInWindows1251) {
  const fs::path file = dir_ / "a.ini";
  Spit(file, kSample);
  {
    TSpecIniFile ini(file.string());
    EXPECT_TRUE(ini.WriteInteger("main", "Count", 13));
    EXPECT_TRUE(ini.WriteString("Новая", "Город", "Ёлка"));
    ini.EraseSection("ЁЛКА");
    EXPECT_TRUE(ini.WriteBool("Main", "On", true));
    std::string error;
    ASSERT_TRUE(ini.UpdateFile(&error)) << error;
    EXPECT_FALSE(ini.Modified());
  }
  // The rewrite puts one blank line after each section, where the sample had two or none. The
  // changed "  Count = 12" loses its blanks and becomes "Count=13", the new key goes to the end of
  // its section and the new section to the end of the file.
  EXPECT_EQ(Slurp(file),
            "; techniques\r\n\r\n"
            "[Main]\r\nName=" + kMoscow1251 + "\r\nCount=13\r\nOn=1\r\n\r\n"
            "[Empty]\r\n\r\n"  // a section without lines stays
            "[\xCD\xEE\xE2\xE0\xFF]\r\n\xC3\xEE\xF0\xEE\xE4=" + kYolka1251 + "\r\n\r\n");
  TSpecIniFile again(file.string());
  EXPECT_EQ(again.ReadString("новая", "город", ""), "Ёлка");
  EXPECT_EQ(FilesInDir(), 1);
}

TEST_F(IniFileTest, DestructorWritesPendingChanges) {
  const fs::path file = dir_ / "new.ini";
  {
    TSpecIniFile ini(file.string());
    ini.WriteString("S", "K", "v");
  }
  // A file that did not exist before gets CR LF line ends.
  EXPECT_EQ(Slurp(file), "[S]\r\nK=v\r\n\r\n");
}

TEST_F(IniFileTest, LineEndsOfTheFileAreKept) {
  // LF, CR alone and CR LF all end a line; a rewrite writes the file's own.
  const fs::path file = dir_ / "u.ini";
  for (const std::string eol : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : eol == "\r" ? "CR" : "CR LF");
    Spit(file, "[S]" + eol + "K=1" + eol + "Place = Moscow" + eol);
    {
      TSpecIniFile ini(file.string());
      EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1);
      EXPECT_EQ(ini.ReadString("S", "Place", ""), "Moscow");
      ini.WriteString("S", "L", "2");
    }
    // The untouched "Place = Moscow" keeps its blanks, so only changed or added lines take the
    // plain key=value form. The last line end is the blank line that closes the section.
    EXPECT_EQ(Slurp(file), "[S]" + eol + "K=1" + eol + "Place = Moscow" + eol + "L=2" + eol + eol);
  }
  // A stray CR before a line's end ends a line of its own, so it never ends up in a value.
  Spit(file, "[S]\nK=v\r\r\nL=w\n");
  // Here the first CR ends "K=v" and the following CR LF ends an empty line.
  TSpecIniFile ini(file.string());
  EXPECT_EQ(ini.ReadString("S", "K", ""), "v");
  EXPECT_EQ(ini.ReadString("S", "L", ""), "w");
}

TEST_F(IniFileTest, RefusesUnsafeNames) {
  TSpecIniFile ini((dir_ / "a.ini").string());
  struct Case { std::string section, key, value; };
  // Each of these would read back as something else: "]" closes the header early, a line break
  // starts a new line, "K=1" splits at its own "=", and "[K]" looks like a header. The last value
  // would smuggle in a second key X.
  for (const Case& c : {Case{"A]B", "K", "v"}, Case{"A\nB", "K", "v"}, Case{"A\rB", "K", "v"},
                        Case{"S", "K=1", "v"}, Case{"S", "K\n", "v"}, Case{"S", "", "v"},
                        Case{"S", "[K]", "v"}, Case{"S", "K", "v\r\nX=1"}}) {
    SCOPED_TRACE(c.section + "|" + c.key + "|" + c.value);
    EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value));
  }
  EXPECT_FALSE(ini.Modified());
  // A refused write must not leave an empty section behind either.
  EXPECT_TRUE(ini.ReadSections().empty());
  // Only the first "=" separates key from value, so later ones belong to the value.
  EXPECT_TRUE(ini.WriteString("A[B", "K]", "v=w"));  // these are harmless
  EXPECT_EQ(ini.ReadString("A[B", "K]", ""), "v=w");
}

TEST_F(IniFileTest, InterruptedSaveKeepsTheOldFile) {
  const fs::path file = dir_ / "OrvaS.scn";
  Spit(file, kSample);
  for (std::string stage : {"open", "write", "flush", "rename"}) {
    SCOPED_TRACE(stage);
    // The hook receives the name of each save step, and returning false makes that step fail. The
    // lambda copies the stage name, so it does not depend on the loop variable.
    TSpecIniFile::SetSaveFaultHook([stage](std::string_view s) { return s != stage; });
    {
      TSpecIniFile ini(file.string());
      ini.WriteString("Main", "Name", "changed");
      std::string error;
      EXPECT_FALSE(ini.UpdateFile(&error));
      EXPECT_NE(error.find("OrvaS.scn"), std::string::npos);
      EXPECT_TRUE(ini.Modified());  // still pending
      // Without this the destructor would try the save once more.
      ini.DiscardChanges();
    }
    EXPECT_EQ(Slurp(file), kSample);
    EXPECT_EQ(FilesInDir(), 1);  // no half-written file left behind
  }
  TSpecIniFile::SetSaveFaultHook({});
  TSpecIniFile ini(file.string());
  ini.WriteString("Main", "Name", "changed");
  EXPECT_TRUE(ini.UpdateFile());
  EXPECT_EQ(TSpecIniFile(file.string()).ReadString("Main", "Name", ""), "changed");
}

TEST_F(IniFileTest, ReportsAFileThatCannotBeWritten) {
  {
    // The folder "gone" does not exist, and saving is not expected to create it.
    TSpecIniFile ini((dir_ / "gone" / "a.ini").string());
    ini.WriteString("S", "K", "v");
    std::string error;
    EXPECT_FALSE(ini.UpdateFile(&error));
    EXPECT_NE(error.find("a.ini"), std::string::npos);
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;  // the system's reason
    ini.DiscardChanges();
  }
  {
    // A file the user made read-only is not replaced.
    const fs::path file = dir_ / "ro.ini";
    Spit(file, kSample);
    // The folder is still writable, so a rename over the file would succeed; the refusal has to
    // come from a look at the file's own permissions. This part runs for root as well.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    TSpecIniFile ini(file.string());
    ini.WriteString("Main", "Name", "x");
    std::string error;
    EXPECT_FALSE(ini.UpdateFile(&error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    ini.DiscardChanges();
    EXPECT_EQ(Slurp(file), kSample);
  }
  if (::geteuid() == 0) return;  // root writes into read-only folders
  const fs::path file = dir_ / "a.ini";
  Spit(file, kSample);
  // The file can still be read, but no new file can be created beside it.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  TSpecIniFile ini(file.string());
  ini.WriteString("Main", "Name", "x");
  std::string error;
  EXPECT_FALSE(ini.UpdateFile(&error));
  EXPECT_FALSE(error.empty());
  ini.DiscardChanges();
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(Slurp(file), kSample);
}

// Out of range numbers give the default instead of wrapping: cut to 32 bits, 4294967296 would read
// as 0. Hexadecimal texts may use all 32 bits as a pattern, so 0xFFFFFFFF is -1 while 0x100000000
// is refused.
TEST_F(IniFileTest, IntegersOutsideInt32AreNoNumbers) {
  TSpecIniFile ini((dir_ / "a.ini").string());
  struct Case {
    const char* text;
    std::int32_t expected;
  } cases[] = {{"4294967296", -7},  {"-2147483649", -7}, {"2147483648", -7},
               {"0x100000000", -7}, {"99999999999999999999", -7},
               {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"0xFFFFFFFF", -1}};
  for (const Case& c : cases) {
    ini.WriteString("S", "Kind", c.text);
    EXPECT_EQ(ini.ReadInteger("S", "Kind", -7), c.expected) << c.text;
  }
  ini.DiscardChanges();
}

// A rename onto the link's own path would turn it into a plain file and leave the shared target
// with the old text. The save therefore has to reach the target.
TEST_F(IniFileTest, SymbolicLinkToTheFileStaysALink) {
  const fs::path real = dir_ / "shared" / "OrvaS.scn";
  fs::create_directories(real.parent_path());
  Spit(real, kSample);
  fs::create_symlink(real, dir_ / "OrvaS.scn");
  TSpecIniFile ini((dir_ / "OrvaS.scn").string());
  ini.WriteString("Main", "Name", "changed");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_TRUE(fs::is_symlink(dir_ / "OrvaS.scn"));
  EXPECT_EQ(TSpecIniFile(real.string()).ReadString("Main", "Name", ""), "changed");
}

TEST_F(IniFileTest, OnlyPlainFilesAreRead) {
  // A FIFO would block the program for ever, a device would never end.
  const fs::path fifo = dir_ / "OrvaInterLinkIni.$$$";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "ORVANTIS.ZDI");
  // The second path is a link to a device, so the check must look at what the link leads to.
  for (const fs::path& p : {fifo, dir_ / "ORVANTIS.ZDI"}) {
    SCOPED_TRACE(p.string());
    TSpecIniFile ini(p.string());
    EXPECT_FALSE(ini.Loaded());
    EXPECT_NE(ini.LoadError().find(p.string()), std::string::npos) << ini.LoadError();
    EXPECT_TRUE(ini.ReadSections().empty());
  }
  // Too large for an ini file.
  const fs::path huge = dir_ / "huge.ini";
  {
    std::ofstream out(huge, std::ios::binary);
    out << "[S]\r\nK=1\r\n";
  }
  // One byte over the limit. The file starts with valid ini text, so its size is the reason for
  // the refusal.
  fs::resize_file(huge, IniFileMaxBytes + 1);  // a sparse file: no disk space used
  TSpecIniFile big(huge.string());
  EXPECT_FALSE(big.Loaded());
  EXPECT_NE(big.LoadError().find("too large"), std::string::npos) << big.LoadError();
}

TEST_F(IniFileTest, ManySectionsEachFoundByItsName) {
  // Sections are looked up by name, not by a walk through the file.
  std::string text;
  const int count = 20000;
  for (int i = 0; i < count; ++i) text += "[Scan" + std::to_string(i) + "]\nUse=" + std::to_string(i) + "\n";
  text += "[scan7]\nExtra=1\n";  // the same section again, in another case
  Spit(dir_ / "many.scn", text);
  TSpecIniFile ini((dir_ / "many.scn").string());
  // The repeated [scan7] is merged into Scan7 and adds no name, so the count stays 20000.
  EXPECT_EQ(ini.ReadSections().size(), static_cast<std::size_t>(count));
  for (int i : {0, 7, 12345, count - 1}) EXPECT_EQ(ini.ReadInteger("SCAN" + std::to_string(i), "Use", -1), i);
  EXPECT_EQ(ini.ReadInteger("Scan7", "Extra", 0), 1);
  ini.EraseSection("scan12345");
  EXPECT_FALSE(ini.SectionExists("Scan12345"));
  // Erasing a section from the middle must not upset the lookup of those after it.
  EXPECT_TRUE(ini.SectionExists("Scan12346"));
  ini.WriteString("Scan12345", "Use", "back");
  // A section erased and written again is a new one and goes to the end.
  EXPECT_EQ(ini.ReadSections().back(), "Scan12345");
  ini.DiscardChanges();
}

TEST_F(IniFileTest, ElementSets) {
  TSpecIniFile ini((dir_ / "a.ini").string());
  ini.WriteElementSet("S", "A", ElementSet::Range(1, 5));
  // Every number is followed by a comma, the last one too.
  EXPECT_EQ(ini.ReadString("S", "A", ""), "1,2,3,4,5,");
  ini.WriteElementSet("S", "E", ElementSet{});
  // The empty set needs a mark of its own, because an empty text means the default when read.
  EXPECT_EQ(ini.ReadString("S", "E", ""), "*");
  ini.WriteElementSet("S", "Big", ElementSet::Range(0, 151));
  // 152 numbers with their commas make 20 + 270 + 208 = 498 characters, well past the length of a
  // short string.
  EXPECT_GT(ini.ReadString("S", "Big", "").size(), 255u);

  const ElementSet def{9};
  struct Case { const char* text; ElementSet expected; };
  // Empty parts, words and signed numbers are skipped, and blanks and tabs separate like commas.
  // "300" is out of range and leaves an empty set, not the default: only an empty or missing value
  // gives that.
  for (const Case& c : {Case{"*", ElementSet{}}, Case{"", def}, Case{"3,,7, x", ElementSet{3, 7}},
                        Case{"300", ElementSet{}}, Case{"151,0", ElementSet{0, 151}},
                        Case{"1\t2 -3,+4", ElementSet{1, 2}}}) {
    SCOPED_TRACE(c.text);
    ini.WriteString("S", "R", c.text);
    // Starts with an element found in no expected set, which shows that reading replaces the
    // content instead of adding to it.
    ElementSet out{42};
    ini.ReadElementSet("S", "R", out, def);
    EXPECT_EQ(out, c.expected);
  }
  ElementSet out;
  ini.ReadElementSet("S", "Missing", out, def);
  EXPECT_EQ(out, def);
  ini.ReadElementSet("S", "Big", out, def);
  EXPECT_EQ(out, ElementSet::Range(0, 151));
  ini.DiscardChanges();
}

TEST_F(IniFileTest, WordArrays) {
  TSpecIniFile ini((dir_ / "a.ini").string());
  std::array<std::int16_t, 40> mask{};
  mask.fill(9);
  mask[0] = 1;
  ini.WriteWordArray("S", "MASKA", mask);
  const std::string text = ini.ReadString("S", "MASKA", "");
  EXPECT_EQ(text.substr(0, 6), "1,9,9,");
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), 40);

  std::array<std::uint16_t, 200> many{};
  many.fill(65535);
  ini.WriteWordArray("S", "Many", many);  // 1200 characters: not cut
  std::array<std::uint16_t, 200> back{};
  // The same array serves as result and as default, so positions without a valid number keep what
  // they held.
  ini.ReadWordArray("S", "Many", back, back);
  EXPECT_EQ(back, many);

  struct Case { const char* text; std::array<std::uint16_t, 4> expected; };
  const std::array<std::uint16_t, 4> def{7, 7, 7, 7};
  // The default applies position by position: "1,abc,3" gives 1, 7, 3, 7, as the bad word still
  // takes up its place. Numbers past the end of the array are ignored, and 70000 and -1 do not fit
  // 16 bits unsigned.
  for (const Case& c : {Case{"1,2", {1, 2, 7, 7}}, Case{"1,abc,3", {1, 7, 3, 7}},
                        Case{"1 2\t3,4,5,6", {1, 2, 3, 4}}, Case{"70000,-1", {7, 7, 7, 7}},
                        Case{"", {7, 7, 7, 7}}}) {
    SCOPED_TRACE(c.text);
    ini.WriteString("S", "W", c.text);
    std::array<std::uint16_t, 4> out{0, 0, 0, 0};
    ini.ReadWordArray("S", "W", out, def);
    EXPECT_EQ(out, c.expected);
  }
  std::array<std::int16_t, 3> signedBack{5, 5, 5};
  ini.WriteString("S", "Neg", "65535,1");
  ini.ReadWordArray("S", "Neg", signedBack, signedBack);
  // 65535 is accepted for a signed array and keeps its 16 bits, which read as -1. The third
  // position has no text and keeps its 5.
  EXPECT_EQ(signedBack, (std::array<std::int16_t, 3>{-1, 1, 5}));
  ini.DiscardChanges();
}

TEST_F(IniFileTest, Reals) {
  TSpecIniFile ini((dir_ / "a.ini").string());
  ini.WriteFloat("S", "Orb", 1.0 / 6.0);
  // Reals are written with ten decimals, so 1/6 is stored rounded and does not come back exactly.
  EXPECT_EQ(ini.ReadString("S", "Orb", ""), "0.1666666667");
  ini.WriteFloat("S", "Neg", -2.5);
  EXPECT_EQ(ini.ReadString("S", "Neg", ""), "-2.5000000000");
  struct Case { const char* text; double expected; };
  for (const Case& c : {Case{"0,5", 0.5}, Case{"abc", 9.0}, Case{"1.25  ", 1.25}, Case{"", 9.0}}) {
    SCOPED_TRACE(c.text);
    ini.WriteString("S", "R", c.text);
    double out = 0;
    // The value is both returned and stored in out, and the two must agree for defaults as well. A
    // decimal comma is read like a point.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "R", out, 9.0), c.expected);
    EXPECT_DOUBLE_EQ(out, c.expected);
  }
  double out = 0;
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Missing", out, 3.0), 3.0);
  ini.DiscardChanges();
}

}  // namespace
}  // namespace orva
