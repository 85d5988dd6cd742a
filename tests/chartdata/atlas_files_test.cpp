// The atlas files: the sectioned town file with its line transform and header, the sections,
// the index and its rebuild. The fixture atlas is written here from plain lines.

#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "chartdata/atlasfiles.h"
#include "chartdata/townlines.h"
#include "atlas_testing.h"
#include "chartfiles_testing.h"
#include "core/timescale.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using filetest::ReadBytes;
using filetest::TempDir;
using filetest::WriteBytes;
using atlastest::AtlasLines;
using atlastest::Section;
using atlastest::WriteAtlas;

// Every zone kind and a history with all of them, a second region of the same country, a
// region that is its own country, and the lines the section reader skips.
std::vector<Section> FixtureSections() {
  // Adjacent literals join in C++, so Moscow's history is a single TIME line although it is broken
  // in the source. Each step is a zone with its kind, followed by the date that ends it: 2E30ST
  // applies from the end of 1879 until 5/31/1918, and the last step has no end. The section
  // "towns.ndx" counts as a section of the file but must stay out of a rebuilt index.
  return {
      {"Russia.tww",
       {"[$COUNTRY=Russia]", "\x01Russia", "Moscow 55N4508 37E3656@TIME", "", "\x02not a town",
        "[$COUNTRY=Russia]", "Москва 3E00 55N4500 37E3500", "Tula 54N1214 37E3651@TIME", "[$TIME]",
        "TIME=0E00LM,12/31/1879 2E30ST,5/31/1918 2E31DZ,6/30/1919 4E00ST,8/15/1919 3E00ST,"
        "3/31/1981 3E00SZ,9/30/1981 3E00ST,3/26/2011 4E00ST,10/25/2014 3E00ST"}},
      {"Russia-2.tww",
       {"[$COUNTRY=Russia]", "\x01Kaliningrad", "Kaliningrad 54N4235 20E3039@TIME", "[$TIME]",
        "TIME=1E00ST,4/1/1945 2E00ST"}},
      {"Britain.tww",
       {"\x03United Kingdom", "London 51N3030 0W0732@TIME", "[$TIME]",
        "TIME=0E00ST,4/20/1941 0E00DZ,8/9/1941 0E00SZ"}},
      {"towns.ndx", {"[$COUNTRY=Ignored]", "\x01Ignored", "Nowhere 1N00 1E00"}},
      {"United States.tww",
       {"[$COUNTRY=United States]", "\x01United States", "New York 40N4251 74W0023@TIME", "[$TIME]",
        "TIME=5W00ST,2/8/1942 5W00AR,9/29/1945 5W00ST,4/29/2007 5W00SZ"}},
      {"Britain-2.tww", {"\x03United Kingdom", "Belfast 54N3550 5W5533@TIME", "[$TIME]", "TIME=0E00ST"}},
  };
}

// GoogleTest builds a new fixture object for each test, so a test has to write the town file or
// index it needs before opening it; nothing carries over from the test before.
class AtlasFilesTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path nd() const { return dir / "TOWNS.ND"; }
  fs::path ndx() const { return dir / "TOWNS.NDX"; }
};

TEST_F(AtlasFilesTest, TheLineTransformIsItsOwnInverseAndDependsOnThePosition) {
  // The sample mixes plain text, the "[$" marker, "~" at the top of the printable range,
  // multi-byte letters and a control character, so that one round trip covers them together.
  const std::string plain = "Moscow 55N4508 37E3656@TIME [$] ~ Москва\x01";
  const std::string stored = TMultiFile::Descramble(plain);
  EXPECT_NE(stored, plain);
  EXPECT_EQ(TMultiFile::Descramble(stored), plain);
  EXPECT_EQ(stored.size(), plain.size());
  // Equal characters at neighbouring positions must come out different, which a fixed substitution
  // table would not do.
  EXPECT_NE(TMultiFile::Descramble("aa")[0], TMultiFile::Descramble("aa")[1]);
  // Stored lines are separated by CR and LF, so a transform that produced either would split a
  // line and shift the line numbers that the header entries rely on.
  for (char c : stored) {
    EXPECT_NE(c, '\r');
    EXPECT_NE(c, '\n');
  }
  EXPECT_NE(stored.find("Москва"), std::string::npos);  // bytes outside ASCII stay
  // Every printable character maps to a printable one at every position.
  std::string all;
  for (int c = 0x20; c <= 0x7E; ++c) all += static_cast<char>(c);
  // The leading spaces move each character through three neighbouring positions: "A" (0x41) stands
  // at index 33, then 34, then 35.
  for (int shift = 0; shift < 3; ++shift) {
    const std::string s = TMultiFile::Descramble(std::string(static_cast<std::size_t>(shift), ' ') + all);
    for (char c : s) EXPECT_TRUE(c >= 0x20 && c <= 0x7E);
  }
}

TEST_F(AtlasFilesTest, HeaderSectionsAndTheLinesASectionReaderSkips) {
  WriteAtlas(nd(), AtlasLines(FixtureSections(), {"a note with [$ inside"}));
  TMultiFile file;
  ASSERT_TRUE(file.Create(nd()));
  // The note holds "[$" in its middle: neither an index entry nor the end of the header.
  ASSERT_EQ(file.SectionCount(), 6);
  EXPECT_EQ(file.SectionName(0), "Russia.tww");
  EXPECT_EQ(file.SectionName(5), "Britain-2.tww");
  // Six sections have the indices 0 to 5; the index just past them gives an empty name, not a
  // failure.
  EXPECT_EQ(file.SectionName(6), "");

  AtlasSection s;
  ASSERT_TRUE(ReadAtlasSection(file, "Russia.tww", s));
  // Five lines ahead of the zone block are dropped: both country lines, the region name, the empty
  // line and the one starting with \x02. The towns keep their file order.
  EXPECT_EQ(s.TownLines, (std::vector<std::string>{"Moscow 55N4508 37E3656@TIME", "Москва 3E00 55N4500 37E3500",
                                                   "Tula 54N1214 37E3651@TIME"}));
  ASSERT_EQ(s.ZoneLines.size(), 1u);

  // The zone of Moscow through the century, each kind once.
  struct Moment {
    int y, m, d;
    double zone;
    std::int32_t type;
  };
  // Zones are packed as H.MM, not decimal hours. Local mean time comes from the town's longitude:
  // 37E3656 is 37.6156 degrees, divided by 15 gives 2.5077 h, or 2h30m28s, hence 2.3028. Double
  // summer time adds two hours to 2E31 (4.31), and summer time one hour to 3E00 (4.0).
  for (const Moment& m : {Moment{1870, 1, 1, 2.3028, ZoneLocalMean}, Moment{1900, 1, 1, 2.30, ZoneStandard},
                          Moment{1918, 7, 1, 4.31, ZoneDoubleSummer}, Moment{1919, 7, 1, 4.0, ZoneStandard},
                          Moment{1981, 6, 1, 4.0, ZoneSummer}, Moment{1981, 12, 1, 3.0, ZoneStandard},
                          Moment{2012, 1, 1, 4.0, ZoneStandard}, Moment{2020, 1, 1, 3.0, ZoneStandard}}) {
    SCOPED_TRACE(m.y);
    const TownLineInfo t = ParseTownLine(s.TownLines[0], s.ZoneLines, DateToCenturies(m.y, m.m, m.d, 12.0));
    EXPECT_NEAR(t.Zone, m.zone, 1e-9);
    EXPECT_EQ(t.Type, m.type);
  }

  // Section names match whole and exactly; a missing one is an empty section.
  ASSERT_TRUE(ReadAtlasSection(file, "United States.tww", s));
  // The date falls in the 5W00AR step, which ends on 9/29/1945. West counts as negative and war
  // time adds an hour: -5 + 1 = -4.
  const TownLineInfo ny = ParseTownLine(s.TownLines.at(0), s.ZoneLines, DateToCenturies(1943, 1, 1, 12.0));
  EXPECT_DOUBLE_EQ(ny.Zone, -4.0);
  EXPECT_EQ(ny.Type, ZoneWar);
  // The names try a prefix, a different case, a cut-off ending, an unknown name and an empty one.
  // The section still holds the New York lines when the loop starts, so the first pass also shows
  // that a read clears old contents.
  for (const char* missing : {"Russia", "russia.tww", "Russia.tw", "Nowhere.tww", ""}) {
    SCOPED_TRACE(missing);
    ASSERT_TRUE(ReadAtlasSection(file, missing, s));
    EXPECT_TRUE(s.TownLines.empty());
    EXPECT_TRUE(s.ZoneLines.empty());
  }
}

TEST_F(AtlasFilesTest, ASectionFromTheFirstLineAndOnePastTheEndOfTheFile) {
  // A section starting at line 0 reads the header itself; one that claims more lines than the
  // file has stops at the end.
  WriteAtlas(nd(), {"Top@0@2", "Tail@3@99", "[$START]", "Town 1N00 1E00", "[$TIME]", "TIME=1E00ST"});
  TMultiFile file;
  ASSERT_TRUE(file.Create(nd()));
  ASSERT_TRUE(file.OpenSection("Top"));
  std::string line;
  EXPECT_FALSE(file.EndOfSection());
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "Top@0@2");
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "Tail@3@99");
  EXPECT_TRUE(file.EndOfSection());

  AtlasSection s;
  ASSERT_TRUE(ReadAtlasSection(file, "Tail", s));
  EXPECT_EQ(s.TownLines, std::vector<std::string>{"Town 1N00 1E00"});
  EXPECT_EQ(s.ZoneLines, std::vector<std::string>{"TIME=1E00ST"});
  EXPECT_TRUE(file.EndOfSection());
  // The string still holds "Tail@3@99" from the earlier read, so the check after this one shows
  // that a failed read empties it.
  EXPECT_FALSE(file.ReadLine(line));
  EXPECT_EQ(line, "");
}

TEST_F(AtlasFilesTest, ADamagedHeaderIsReportedAndAMissingFileToo) {
  // The cases are a start that is no number, an empty start, a missing count, a negative start and
  // a count with trailing text.
  for (const char* header : {"Bad@x@5", "Bad@@5", "Bad@1", "Bad@-1@5", "Bad@1@5x"}) {
    SCOPED_TRACE(header);
    WriteAtlas(nd(), {header, "[$COUNTRY=A]", "A", "Town 1N00 1E00"});
    TMultiFile file;
    // Opening succeeds even with a bad entry; the damage is reported only when that section is
    // asked for.
    ASSERT_TRUE(file.Create(nd()));
    AtlasSection s;
    const FileResult r = ReadAtlasSection(file, "Bad", s);
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("damaged"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("TOWNS.ND"), std::string::npos) << r.message;
  }
  TMultiFile file;
  const FileResult r = file.Create(dir / "none.ND");
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("none.ND"), std::string::npos);
  std::vector<TCountry> countries;
  EXPECT_FALSE(LoadAtlasIndex(dir / "none.NDX", countries));
}

TEST_F(AtlasFilesTest, TheIndexDropsLinesBeforeTheFirstCountry) {
  // The bytes mix CR LF and bare LF line ends, and both must be accepted. Brackets inside a
  // country line are dropped wherever they stand, so "[Un[ited] K]" reads as "United K".
  WriteBytes(ndx(), "stray@x.tww\r\n[Russia]\r\nRussia@Russia.tww\r\nKaliningrad@Russia-2.tww\r\n[Un[ited] K]\nA@b\n");
  std::vector<TCountry> countries;
  ASSERT_TRUE(LoadAtlasIndex(ndx(), countries));
  ASSERT_EQ(countries.size(), 2u);
  EXPECT_EQ(countries[0].Name, "Russia");
  EXPECT_EQ(countries[0].Regions, (std::vector<std::string>{"Russia@Russia.tww", "Kaliningrad@Russia-2.tww"}));
  EXPECT_EQ(countries[1].Name, "United K");
  EXPECT_EQ(countries[1].Regions, std::vector<std::string>{"A@b"});
}

TEST_F(AtlasFilesTest, TheRebuiltIndexGroupsRegionsByCountryLine) {
  WriteAtlas(nd(), AtlasLines(FixtureSections()));
  TMultiFile file;
  ASSERT_TRUE(file.Create(nd()));
  std::vector<std::string> shown;
  ASSERT_TRUE(RebuildAtlasIndex(file, ndx(), [&](const std::string& s) { shown.push_back(s); }));
  // The callback receives the section names in file order, five of the six, since "towns.ndx" is
  // passed over.
  EXPECT_EQ(shown, (std::vector<std::string>{"Russia.tww", "Russia-2.tww", "Britain.tww", "United States.tww",
                                             "Britain-2.tww"}));
  // Sections without a country line are countries of their own, even under the same name.
  EXPECT_EQ(ReadBytes(ndx()),
            "[Russia]\r\nRussia@Russia.tww\r\nKaliningrad@Russia-2.tww\r\n"
            "[United Kingdom]\r\nUnited Kingdom@Britain.tww\r\n"
            "[United States]\r\nUnited States@United States.tww\r\n"
            "[United Kingdom]\r\nUnited Kingdom@Britain-2.tww\r\n");
}

TEST_F(AtlasFilesTest, ARebuildThatFailsLeavesTheOldIndex) {
  const std::string old = "[Old]\r\nOld@Old.tww\r\n";
  WriteBytes(ndx(), old);
  std::vector<Section> sections = FixtureSections();
  std::vector<std::string> lines = AtlasLines(sections);
  // Index 2 is the header entry of the third section, so two good sections precede the unreadable
  // start "nine". The old index must survive a failure that comes midway.
  lines[2] = "Britain.tww@nine@10";
  WriteAtlas(nd(), lines);
  TMultiFile file;
  ASSERT_TRUE(file.Create(nd()));
  EXPECT_FALSE(RebuildAtlasIndex(file, ndx()));
  EXPECT_EQ(ReadBytes(ndx()), old);

  // The town file is made valid again and reopened, so that the next failure can come only from
  // the hook.
  WriteAtlas(nd(), AtlasLines(sections));
  ASSERT_TRUE(file.Create(nd()));
  SetRewriteFaultHook([](const fs::path&) { return false; });
  EXPECT_FALSE(RebuildAtlasIndex(file, ndx()));
  // The hook is not part of the fixture and has to be cleared here, or it would reach later tests.
  // The check before it is an EXPECT, which lets this line run even when that check fails.
  SetRewriteFaultHook(nullptr);
  EXPECT_EQ(ReadBytes(ndx()), old);
  // Only the town file and the index may remain; a third file would be a leftover of the failed
  // rewrite.
  EXPECT_EQ(dir.FileCount(), 2u);
}

// Some literals are split after the control character because a hex escape takes in all hex digits
// that follow: "\x03A" would be the single character 0x3A, and "\x01Ea" would swallow two letters
// of "East".
TEST_F(AtlasFilesTest, TheRebuiltIndexShowsEveryNameAndOpensEverySection) {
  // "@" would end a region's name early (the region "North@East" opened the section "East"),
  // "[" would make a region line a country line, and a country's "[" and "]" were dropped.
  WriteAtlas(nd(), AtlasLines({
                       {"Nord.tww", {"[$COUNTRY=Land@X]", "\x01North@East", "Town 1N00 1E00"}},
                       {"Br.tww", {"[$COUNTRY=Land@X]", "\x01[Bracket] region", "Town 1N00 1E00"}},
                       {"Own.tww", {"\x03" "A]B[C", "Town 1N00 1E00"}},
                       {"East", {"[$COUNTRY=Other]", "\x01" "East", "Wrong 2N00 2E00"}},
                       {"Brack.tww", {"[$COUNTRY=Br[ack]land]", "\x01Re[gi]on", "Town 1N00 1E00"}},
                   }));
  TMultiFile file;
  ASSERT_TRUE(file.Create(nd()));
  ASSERT_TRUE(RebuildAtlasIndex(file, ndx()));
  std::vector<TCountry> countries;
  ASSERT_TRUE(LoadAtlasIndex(ndx(), countries));
  // Five sections give four countries, as the first two share a country line. The subscripts below
  // depend on this count, so a mismatch stops the test.
  ASSERT_EQ(countries.size(), 4u) << ReadBytes(ndx());
  EXPECT_EQ(countries[0].Name, "Land＠X");
  EXPECT_EQ(countries[1].Name, "A］B［C");
  EXPECT_EQ(countries[2].Name, "Other");
  EXPECT_EQ(countries[3].Name, "Br［ack］land");
  struct Shown {
    std::size_t country, region;
    std::string name, section;
  };
  for (const Shown& s : {Shown{0, 0, "North＠East", "Nord.tww"}, Shown{0, 1, "［Bracket］ region", "Br.tww"},
                         Shown{1, 0, "A］B［C", "Own.tww"}, Shown{3, 0, "Re［gi］on", "Brack.tww"}}) {
    SCOPED_TRACE(s.name);
    ASSERT_LT(s.region, countries[s.country].Regions.size());
    const std::string& line = countries[s.country].Regions[s.region];
    // Fields are counted from 1 and separated by "@": the shown name, then the section to open.
    // Full-width look-alikes replace the special characters in names, so the separator stays
    // unambiguous.
    EXPECT_EQ(TownLineField(line, 1), s.name);
    EXPECT_EQ(TownLineField(line, 2), s.section);
    AtlasSection section;
    ASSERT_TRUE(ReadAtlasSection(file, TownLineField(line, 2), section));
    // The section "East" holds the town "Wrong" instead, so a region name cut at its "@" would
    // show up here.
    EXPECT_EQ(section.TownLines, std::vector<std::string>{"Town 1N00 1E00"});
  }

  // A section name with "[" cannot stand in a region line: the rebuild says so and keeps the index.
  const std::string before = ReadBytes(ndx());
  // A section name must match the town file exactly to be opened, so it cannot take look-alike
  // characters as a shown name can.
  WriteAtlas(nd(), AtlasLines({{"Good.tww", {"Good", "Town 1N00 1E00"}}, {"Bad[1].tww", {"Bad", "Town 1N00 1E00"}}}));
  ASSERT_TRUE(file.Create(nd()));
  const FileResult r = RebuildAtlasIndex(file, ndx());
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("Bad[1].tww"), std::string::npos) << r.message;
  EXPECT_EQ(ReadBytes(ndx()), before);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(AtlasFilesTest, TheOpenTownFileHoldsLittleMoreThanTheFile) {
  // Every header line cost some 50 bytes: a file of empty lines took fifty times its size.
  auto heldBytes = [] {
    const struct mallinfo2 m = ::mallinfo2();
    // Large blocks are mapped separately and counted in hblkhd, not in uordblks, so both are
    // needed for the total in use.
    return m.uordblks + m.hblkhd;
  };
  std::string unique;
  // The names all differ, so storing repeated entries once cannot keep this case small. The loop
  // stops once the text reaches 2 MiB.
  for (int i = 0; unique.size() < (2u << 20); ++i)
    unique += TMultiFile::Descramble("Section" + std::to_string(i) + "@1@2") + "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
  };
  auto repeat = [](const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
  };
  // Each case comes to about 2 MiB: 2,097,152 lines of one byte, or 1,048,576 lines of two bytes.
  for (const Case& c : {Case{"empty lines", repeat("\n", 2 << 20)}, Case{"empty CR LF lines", repeat("\r\n", 1 << 20)},
                        Case{"one-character entries", repeat(TMultiFile::Descramble("@") + "\n", 1 << 20)},
                        Case{"entries of their own", unique}}) {
    SCOPED_TRACE(c.what);
    WriteBytes(nd(), c.bytes);
    // Measured after the bytes are built and written, so the test's own copy is in both readings
    // and cancels out.
    const std::size_t before = heldBytes();
    TMultiFile file;
    ASSERT_TRUE(file.Create(nd()));
    const std::size_t held = heldBytes() - before;
    // The limit is 3.5 times the file size, about 7.3 million bytes for 2 MiB. At 50 bytes a line
    // the empty lines alone would take over 100 million.
    EXPECT_LE(held, c.bytes.size() * 7 / 2) << held << " bytes for a file of " << c.bytes.size();
    AtlasSection s;
    // Only the last case has this name; in the others the read succeeds with an empty section.
    EXPECT_TRUE(ReadAtlasSection(file, "Section77", s));
  }
}
#endif

}  // namespace
}  // namespace orva
