/*
 * Checks how technique definitions become TScan items, how their settings are saved and restored,
 * and which default masks and time conversions apply. Most tests write a short section text to the
 * scratch folder, load it through TScanList::LoadFromFile and look at the items; one reads the
 * OrvaS.scn from the data folder. Definitions have to be loaded first, because LoadSettings and
 * SaveSettings then match file sections to items by name. The mask and conversion tests build
 * their parameters in memory. The save fault hook is shared static state, so the test that sets it
 * also clears it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/conv.h"
#include "core/ini.h"
#include "core/settings.h"
#include "viewer/techniques.h"
#include "scratch_folder_testing.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

class TechniquesTest : public ScratchFolderTest {};

// A complete transit definition without its section header, so that a test can put any header in
// front. The closing line break lets further keys or another section follow directly.
const char* const TransitKeys =
    "Name=Транзиты\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nAdditionalI=0\n"
    "TransitCoordFrom=1\nCuspFromObj=-1\n";

// Loading succeeds even when the section is refused, so acceptance shows only in the count. The
// file must hold exactly one section for the answer to mean anything.
bool Accepts(const std::string& path) {
  TScanList list;
  EXPECT_TRUE(list.LoadFromFile(path));
  return list.Count() == 1;
}

TEST_F(TechniquesTest, ShippedFileLoadsWithEverySectionAccepted) {
  const std::string path = std::string(ORVA_DATA_DIR) + "/OrvaS.scn";
  TSpecIniFile ini(path);
  ASSERT_TRUE(ini.Loaded());
  // The file is read a second time as plain ini text. Equal counts then prove that no section was
  // refused, and item i can be compared with section i.
  const auto sections = ini.ReadSections();
  TScanList list;
  ASSERT_TRUE(list.LoadFromFile(path));
  ASSERT_EQ(list.Count(), static_cast<int>(sections.size()));
  ASSERT_GE(list.Count(), 20);

  // These flags collect what occurs anywhere in the file; after the loop they show that each kind,
  // each conversion and the keys 1 to 3 have at least one technique.
  bool kinds[4] = {}, convs[3] = {}, keys[4] = {}, support1 = false, support3 = false;
  std::set<std::string> names, breakNames;
  for (int i = 0; i < list.Count(); ++i) {
    const TScan& s = list.Items(i);
    // Index counts sections from 1, while Items counts from 0.
    EXPECT_EQ(s.Index, i + 1);
    EXPECT_EQ(s.SectionName, sections[i]);
    EXPECT_LE(s.SectionName.size(), 50u);
    for (char c : s.SectionName) EXPECT_TRUE(static_cast<unsigned char>(c) < 128) << s.SectionName;
    // The names as the file holds them: the reader would cut longer ones without a word.
    const std::string name = ini.ReadString(s.SectionName, "Name", "");
    // The lengths below are counted in characters, since a Cyrillic letter takes two bytes in
    // UTF-8. The limits 60 and 21 are those at which the reader cuts the two names.
    const std::string breakName = ini.ReadString(s.SectionName, "Break_Name", "");
    EXPECT_FALSE(name.empty());
    EXPECT_LE(Utf8Length(name), 60u) << s.SectionName;
    EXPECT_LE(Utf8Length(breakName), 21u) << s.SectionName;
    EXPECT_EQ(s.Params.Name, name);
    EXPECT_EQ(s.Params.Break_Name, breakName);
    // Lists and diagram bands tell the techniques apart by these.
    EXPECT_TRUE(names.insert(name).second) << name;
    // Inserting into a set reports false for a value already there, so a repeated name fails at
    // the technique that repeats it.
    EXPECT_TRUE(breakNames.insert(breakName).second) << breakName;
    // Every setting is written out; no mask: the default applies.
    for (const char* key : {"Use", "Scan_Orb", "Scan_Aspects", "Scan_Situation"})
      EXPECT_TRUE(ini.ValueExists(s.SectionName, key)) << s.SectionName << " " << key;
    EXPECT_FALSE(ini.ValueExists(s.SectionName, "Scan_Maska")) << s.SectionName;
    EXPECT_EQ(s.Maska, DefaultScanMask(s.Params)) << s.SectionName;
    EXPECT_EQ(s.Aspects, ElementSet::Range(1, 5)) << s.SectionName;
    EXPECT_TRUE(s.Situation.Has(SituationNatal)) << s.SectionName;
    // Used as an index without a check: a section is accepted only with a kind from 0 to 3. The
    // same holds for AdditionalI below, which must lie in 0..3 for a section with a conversion.
    kinds[s.Params.Kind] = true;
    if (s.Params.TimeConv == &SimpleRatioTime) convs[0] = true;
    if (s.Params.TimeConv == &AnalyticProgressionTime) convs[1] = true;
    if (s.Params.TimeConv == &AnalyticDirectionTime) convs[2] = true;
    // The simple ratio is left out, and so are kinds without a conversion, whose pointer is null;
    // only the keys of the two analytic conversions count.
    if (s.Params.TimeConv != &SimpleRatioTime && s.Params.TimeConv) keys[s.Params.AdditionalI] = true;
    support1 |= s.Params.SupportChart == 1;
    support3 |= s.Params.SupportChart == 3;
    const double orb = s.ScanOrbTable[0][0];
    // Moving points start with half the orb of the other kinds.
    EXPECT_EQ(orb, s.Params.Kind == skMovingPoint ? 0.5 : 1.0) << s.SectionName;
  }
  for (bool k : kinds) EXPECT_TRUE(k);
  for (bool c : convs) EXPECT_TRUE(c);
  EXPECT_TRUE(keys[1] && keys[2] && keys[3]);
  EXPECT_TRUE(support1 && support3);

  // In use: the transits and the secondary progressions only.
  ASSERT_EQ(list.UsedCount(), 2);
  // Together with the count of two, the Use checks on items 0 and 1 rule out any other technique
  // in use.
  EXPECT_EQ(list.Items(0).Params.Name, "Транзиты");
  EXPECT_TRUE(list.Items(0).Use);
  EXPECT_EQ(list.Items(0).Params.TransitCoordFrom, 1);
  // The ratio divides elapsed time, so 365.2422 turns one year of life into one day of the
  // progressed chart.
  EXPECT_EQ(list.Items(1).Params.AdditionalR, 365.2422);
  EXPECT_TRUE(list.Items(1).Use);
  // The file holds Windows-1251 bytes: "Транзиты" is D2 F0 E0 ED E7 E8 F2 FB.
  EXPECT_NE(ReadBytes(path).find("\xD2\xF0\xE0\xED\xE7\xE8\xF2\xFB"), std::string::npos);
}

// One section body with the verdict expected from the reader; the label is what a failing case
// prints.
struct SectionCase {
  const char* what;
  const char* body;
  bool accepted;
};

// Which keys must be present depends on the kind: a transit needs conversion, ratio, key,
// TransitCoordFrom and CuspFromObj, a fixed rate its rate and projection, a planet arc the arc
// planet besides its conversion, and a moving point its own MP keys. A missing one refuses the
// section instead of taking a default, but SupportChart may be absent. MPBeginHouse matters only
// for MPKind 1: house 77 passes with MPKind 0, while 13 and 0 are refused with MPKind 1.
TEST_F(TechniquesTest, DefinitionRulesByKind) {
  // Limits are tried on both sides: CuspFromObj runs from -1 to 39, keys from 0 to 3, houses from
  // 1 to 12. A ratio of 0 is refused because time is divided by it, yet a fixed rate of 0 is
  // valid, and a negative ratio is too. Ratio, rate and start point are refused at 1e10. Blanks
  // around a conversion name pass although TimeConvByName itself refuses them, so they are gone
  // before the lookup.
  const SectionCase cases[] = {
      {"transit", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n", true},
      {"no name", "Kind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n", false},
      {"empty name", "Name=\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n", false},
      {"no kind", "Name=A\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n", false},
      {"kind 4", "Name=A\nKind=4\n", false},
      {"kind -2", "Name=A\nKind=-2\n", false},
      {"lower-case conversion", "Name=A\nKind=0\nTimeConv=simple_ratio\nAdditionalR=1\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n", true},
      {"conversion with blanks around it", "Name=A\nKind=0\nTimeConv= SIMPLE_RATIO \nAdditionalR=1\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n", true},
      {"conversion with a blank inside", "Name=A\nKind=0\nTimeConv=SIMPLE _RATIO\nAdditionalR=1\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n", false},
      {"unknown conversion", "Name=A\nKind=0\nTimeConv=RATIO\nAdditionalR=1\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n", false},
      {"no ratio", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n", false},
      {"ratio 1e10", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1e10\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n", false},
      {"ratio not a number", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=abc\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n", false},
      {"ratio 0", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=0\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n", false},
      {"ratio 0 for a planet arc", "Name=A\nKind=2\nTimeConv=SIMPLE_RATIO\nAdditionalR=0.0\nAdditionalI=0\nPlanetsArc=0\n", false},
      {"negative ratio", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=-365.2422\nAdditionalI=0\nTransitCoordFrom=0\nCuspFromObj=-1\n", true},
      {"decimal comma", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=365,25\nAdditionalI=0\nTransitCoordFrom=0\nCuspFromObj=-1\n", true},
      {"no key", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nTransitCoordFrom=1\nCuspFromObj=-1\n", false},
      {"key -1", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nAdditionalI=-1\nTransitCoordFrom=1\nCuspFromObj=-1\n", false},
      {"key 4", "Name=A\nKind=0\nTimeConv=ANALITIC_PROGRESSION\nAdditionalR=1\nAdditionalI=4\nTransitCoordFrom=0\nCuspFromObj=-1\n", false},
      {"key -5", "Name=A\nKind=2\nTimeConv=ANALITIC_DIRECTION\nAdditionalR=1\nAdditionalI=-5\nPlanetsArc=0\n", false},
      {"key 3", "Name=A\nKind=0\nTimeConv=ANALITIC_PROGRESSION\nAdditionalR=1\nAdditionalI=3\nTransitCoordFrom=0\nCuspFromObj=-1\n", true},
      {"no TransitCoordFrom", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nAdditionalI=0\nCuspFromObj=-1\n", false},
      {"no CuspFromObj", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nAdditionalI=0\nTransitCoordFrom=1\n", false},
      {"CuspFromObj 0", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=365.25\nAdditionalI=0\nTransitCoordFrom=0\nCuspFromObj=0\n", true},
      {"CuspFromObj 39", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=365.25\nAdditionalI=0\nTransitCoordFrom=0\nCuspFromObj=39\n", true},
      {"CuspFromObj 40", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=365.25\nAdditionalI=0\nTransitCoordFrom=0\nCuspFromObj=40\n", false},
      {"CuspFromObj -2", "Name=A\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=365.25\nAdditionalI=0\nTransitCoordFrom=0\nCuspFromObj=-2\n", false},
      {"support chart 9", "Name=A\nKind=1\nDegrPerYear=0\nRefProection=0\nSupportChart=9\n", true},
      {"support chart 12 (none)", "Name=A\nKind=1\nDegrPerYear=1\nRefProection=0\nSupportChart=12\n", true},
      {"support chart -1", "Name=A\nKind=1\nDegrPerYear=1\nRefProection=0\nSupportChart=-1\n", false},
      {"fixed rate", "Name=A\nKind=1\nDegrPerYear=1\nRefProection=0\n", true},
      {"fixed rate 0", "Name=A\nKind=1\nDegrPerYear=0\nRefProection=1\nSupportChart=1\n", true},
      {"no rate", "Name=A\nKind=1\nRefProection=0\n", false},
      {"rate 1e10", "Name=A\nKind=1\nDegrPerYear=10000000000\nRefProection=0\n", false},
      {"no projection", "Name=A\nKind=1\nDegrPerYear=1\n", false},
      {"planet arc", "Name=A\nKind=2\nTimeConv=SIMPLE_RATIO\nAdditionalR=365.25\nAdditionalI=0\nPlanetsArc=0\n", true},
      {"no arc planet", "Name=A\nKind=2\nTimeConv=SIMPLE_RATIO\nAdditionalR=365.25\nAdditionalI=0\n", false},
      {"arc planet 40", "Name=A\nKind=2\nTimeConv=SIMPLE_RATIO\nAdditionalR=365.25\nAdditionalI=0\nPlanetsArc=40\n", false},
      {"moving point from a degree", "Name=A\nKind=3\nMPKind=0\nMPBeginPoint=0\nMPDegrPerYear=1\n", true},
      {"moving point from a house", "Name=A\nKind=3\nMPKind=1\nMPBeginPoint=0\nMPBeginHouse=1\nMPDegrPerYear=5\n", true},
      {"moving point from house 12", "Name=A\nKind=3\nMPKind=1\nMPBeginPoint=0\nMPBeginHouse=12\nMPDegrPerYear=5\n", true},
      {"moving point from house 13", "Name=A\nKind=3\nMPKind=1\nMPBeginPoint=0\nMPBeginHouse=13\nMPDegrPerYear=5\n", false},
      {"moving point from house 0", "Name=A\nKind=3\nMPKind=1\nMPBeginPoint=0\nMPBeginHouse=0\nMPDegrPerYear=5\n", false},
      {"moving point from a degree, any house", "Name=A\nKind=3\nMPKind=0\nMPBeginPoint=0\nMPBeginHouse=77\nMPDegrPerYear=1\n", true},
      {"moving point from a house without it", "Name=A\nKind=3\nMPKind=1\nMPBeginPoint=0\nMPDegrPerYear=5\n", false},
      {"moving point without MPKind", "Name=A\nKind=3\nMPBeginPoint=0\nMPDegrPerYear=5\n", false},
      {"moving point start 1e10", "Name=A\nKind=3\nMPKind=0\nMPBeginPoint=1e10\nMPDegrPerYear=1\n", false},
      {"moving point without rate", "Name=A\nKind=3\nMPKind=0\nMPBeginPoint=0\n", false},
  };
  // The cases share one file name, each overwriting the last, and Accepts loads into a new list,
  // so no case can affect the next.
  for (const auto& c : cases)
    EXPECT_EQ(Accepts(Write("case.scn", std::string("[S]\n") + c.body)), c.accepted) << c.what;
}

TEST_F(TechniquesTest, ReadValuesAndDefaults) {
  // The name has 70 letters and the section name more than fifty, to show which texts are cut and
  // which stay whole. Break_Name, Use, the aspects, the situation and the mask are left out on
  // purpose.
  const std::string path = Write("t.scn",
                                 "[A long section name that runs well past fifty characters, whole]\n"
                                 "Name=" + std::string(70, 'N') + "\nKind=0\nTimeConv=simple_ratio\n"
                                 "AdditionalR=-365,25\nAdditionalI=0\nTransitCoordFrom=0\nCuspFromObj=-1\n"
                                 "Scan_Orb=2\nScan_Orb_0_3=0,5\n");
  TScanList list;
  ASSERT_TRUE(list.LoadFromFile(path));
  ASSERT_EQ(list.Count(), 1);
  const TScan& s = list.Items(0);
  // The section name must not be cut, since it is the key under which settings are found and saved
  // again.
  EXPECT_EQ(s.SectionName, "A long section name that runs well past fifty characters, whole");
  EXPECT_EQ(s.Params.Name, std::string(60, 'N'));
  EXPECT_EQ(s.Params.Break_Name, std::string(21, 'N'));  // the name, cut to 21
  EXPECT_EQ(s.Params.AdditionalR, -365.25);
  // The negative ratio is what makes a technique converse: its time runs backwards.
  EXPECT_TRUE(s.IsConverse());
  EXPECT_TRUE(s.Use);
  // Scan_Orb fills the whole table, then a key such as Scan_Orb_0_3 replaces its one cell. So
  // [0][3] is 0.5 while [0][0] and [1][5] have the common 2.0.
  EXPECT_EQ(s.ScanOrbTable[0][0], 2.0);
  EXPECT_EQ(s.ScanOrbTable[0][3], 0.5);
  EXPECT_EQ(s.ScanOrbTable[1][5], 2.0);
  // With no key in the file the aspects are 1 to 5 and the situation is 1 alone.
  EXPECT_EQ(s.Aspects, ElementSet::Range(1, 5));
  EXPECT_EQ(s.Situation, ElementSet{1});
  std::string text;
  s.GetName(text);
  EXPECT_EQ(text, std::string(60, 'N'));
  // The same string is passed again while it still holds 60 letters, so the getter has to replace
  // the text and not append to it.
  s.GetBreakName(text);
  EXPECT_EQ(text, std::string(21, 'N'));
  EXPECT_EQ(s.GetIndex(), 1);
}

TEST_F(TechniquesTest, RejectedSectionsStillTakeAnIndex) {
  // The middle section has a name but no kind and is therefore refused.
  const std::string path = Write("t.scn", std::string("[First]\n") + TransitKeys +
                                              "[Second]\nName=B\n" + "[Third]\n" + TransitKeys);
  TScanList list;
  ASSERT_TRUE(list.LoadFromFile(path));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).Index, 1);
  // The index is the section's place in the file, refused ones included. It cannot be turned into
  // a list position by subtracting one: this item is at position 1 and has index 3.
  EXPECT_EQ(list.Items(1).Index, 3);
  EXPECT_EQ(list.Items(1).SectionName, "Third");
}

TEST_F(TechniquesTest, MissingFileGivesAnEmptyList) {
  TScanList list;
  // A missing definition file is reported by the return value, and the list stays usable with no
  // items.
  EXPECT_FALSE(list.LoadFromFile((dir_ / "none.scn").string()));
  EXPECT_EQ(list.Count(), 0);
  list.LoadSettings((dir_ / "none.als").string());  // no file: nothing happens
  EXPECT_FALSE(fs::exists(dir_ / "none.als"));
}

// Builds in memory the parameters that a kind 0 section would give. The function is looked up from
// the name so that the two agree; an unknown name would leave a null pointer.
ScanParams Conversion(const char* conv, double ratio, int cusp) {
  ScanParams p;
  p.Name = "A";
  p.Kind = skTimeConversion;
  p.TimeConvName = conv;
  p.TimeConv = TimeConvByName(conv);
  p.AdditionalR = ratio;
  p.AdditionalI = 0;
  p.TransitCoordFrom = 0;
  p.CuspFromObj = cusp;
  return p;
}

// Objects not listed stay 0. The nines are set first, so an object in both lists ends as 1; the
// default masks rely on this to pass all twelve cusps as nines and still have 18 and 27 at 1.
ObjectMask MaskOf(std::initializer_list<int> ones, std::initializer_list<int> nines = {}) {
  ObjectMask m{};
  for (int i : nines) m[i] = 9;
  for (int i : ones) m[i] = 1;
  return m;
}

TEST(TechniqueMasks, DefaultMasks) {
  // This deduces a std::initializer_list<int>, which MaskOf takes directly; its values live as
  // long as the variable.
  const auto cusps = {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
  // At a ratio of 365.25 the mask stops at object 6, while at 1 and at -99 objects 7, 8 and 9 join
  // in.
  EXPECT_EQ(DefaultScanMask(Conversion("SIMPLE_RATIO", 365.25, -1)), MaskOf({0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(DefaultScanMask(Conversion("SIMPLE_RATIO", 1, -1)), MaskOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(DefaultScanMask(Conversion("SIMPLE_RATIO", -99, -1)), MaskOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // A cusp object of 0 or more brings in the cusps: 18 and 27 become 1, the other ten get 9.
  EXPECT_EQ(DefaultScanMask(Conversion("SIMPLE_RATIO", 365.25, 0)), MaskOf({0, 1, 2, 3, 4, 5, 6, 18, 27}, cusps));
  // The analytic direction has the cusps even with CuspFromObj at -1, unlike the analytic
  // progression on the next line.
  EXPECT_EQ(DefaultScanMask(Conversion("ANALITIC_DIRECTION", 1, -1)), MaskOf({0, 1, 2, 3, 4, 5, 6, 18, 27}, cusps));
  EXPECT_EQ(DefaultScanMask(Conversion("ANALITIC_PROGRESSION", 1, -1)), MaskOf({0, 1, 2, 3, 4, 5, 6}));
  ScanParams rate;
  rate.Kind = skFixedRate;
  rate.DegrPerYear = 0.0;
  rate.SupportChart = 1;
  const ObjectMask all = MaskOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27}, cusps);
  EXPECT_EQ(DefaultScanMask(rate), all);
  // A fixed rate gets the full mask whether it moves or stands still.
  rate.DegrPerYear = 1.0;
  EXPECT_EQ(DefaultScanMask(rate), all);
  // The copy keeps the rate and support chart of the fixed rate; the planet arc must still get the
  // same full mask.
  ScanParams arc = rate;
  arc.Kind = skPlanetArc;
  EXPECT_EQ(DefaultScanMask(arc), all);
  ScanParams point;
  point.Kind = skMovingPoint;
  EXPECT_EQ(DefaultScanMask(point), MaskOf({0}));
}

// The same parameter record is changed step by step, so each check depends on the assignments
// before it. Values left from an earlier kind stay in the record, and the kind has to decide
// whether they count.
TEST(TechniqueMasks, SeriesAndHousePredicates) {
  ScanParams p = Conversion("SIMPLE_RATIO", 1, -1);
  EXPECT_TRUE(ScanHasExtraSeries(p));
  EXPECT_FALSE(ScanForcesAngles(p));
  p.Kind = skFixedRate;
  p.DegrPerYear = 0.0;
  // A fixed rate has the extra series only when its rate is 0 and it has a suitable support chart:
  // chart 0 gives none, chart 3 does, and a rate of 1 takes it away again.
  p.SupportChart = 0;
  EXPECT_FALSE(ScanHasExtraSeries(p));
  p.SupportChart = 3;
  EXPECT_TRUE(ScanHasExtraSeries(p));
  EXPECT_TRUE(ScanForcesAngles(p));
  p.DegrPerYear = 1.0;
  EXPECT_FALSE(ScanHasExtraSeries(p));
  p.Kind = skPlanetArc;
  EXPECT_FALSE(ScanHasExtraSeries(p));
  p.Kind = skMovingPoint;
  EXPECT_FALSE(ScanHasExtraSeries(p));

  // Objects 17, 30 and 37 lie just beside those that need houses, so a range drawn too wide would
  // fail here.
  EXPECT_FALSE(MaskNeedsHouses(MaskOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 30, 37})));
  // One such object is enough, and the state 9 counts as much as 1: each mask here has a single
  // nine and nothing else.
  for (int i : {18, 24, 29, 35, 36, 38, 39}) EXPECT_TRUE(MaskNeedsHouses(MaskOf({}, {i}))) << i;
}

// Letter case is ignored, but blanks are not trimmed, so callers have to do that. An unknown or
// empty name gives a null pointer, which must be tested before the conversion is called.
TEST(TechniqueTimes, ConversionsByName) {
  EXPECT_EQ(TimeConvByName("SIMPLE_RATIO"), &SimpleRatioTime);
  EXPECT_EQ(TimeConvByName("Simple_Ratio"), &SimpleRatioTime);
  EXPECT_EQ(TimeConvByName("analitic_progression"), &AnalyticProgressionTime);
  EXPECT_EQ(TimeConvByName("ANALITIC_DIRECTION"), &AnalyticDirectionTime);
  EXPECT_EQ(TimeConvByName(" SIMPLE_RATIO"), nullptr);
  EXPECT_EQ(TimeConvByName("SIMPLE_RATIO "), nullptr);
  EXPECT_EQ(TimeConvByName(""), nullptr);

  // Both moments are the same default record, so the expected values follow from the numbers
  // passed after them.
  MomentRecord m;
  double rate = 0;
  // Elapsed time is divided by the ratio and added to the base: 365.25 days over 365.25 is one
  // day, giving 0.5 + OneDay.
  EXPECT_DOUBLE_EQ(SimpleRatioTime(m, m, 0, 0.5, 0.5 + 365.25 * OneDay, 365.25, 0, rate), 0.5 + OneDay);
  // A negative ratio runs backwards from the base moment.
  EXPECT_DOUBLE_EQ(SimpleRatioTime(m, m, 0, 0.5, 0.5 + 365.25 * OneDay, -365.25, 0, rate), 0.5 - OneDay);
  // Only the rate matters in these calls, so the returned time is dropped. For the simple ratio it
  // is 1 over the ratio, 1 / 4 = 0.25.
  SimpleRatioTime(m, m, 0, 0.5, 0.6, 4.0, 1, rate);
  EXPECT_DOUBLE_EQ(rate, 0.25);
  // The keyed conversions pay no heed to the ratio of 4.0 for the rate: a progression runs at one
  // day a year, a direction at that rate squared.
  AnalyticProgressionTime(m, m, 0, 0.5, 0.6, 4.0, 1, rate);
  EXPECT_DOUBLE_EQ(rate, 1 / TropicalYear);
  AnalyticDirectionTime(m, m, 0, 0.5, 0.6, 4.0, 1, rate);
  EXPECT_DOUBLE_EQ(rate, 1 / (TropicalYear * TropicalYear));
  // Key 0 of the keyed conversions is the linear progression.
  EXPECT_DOUBLE_EQ(AnalyticProgressionTime(m, m, 0, 0.5, 0.5 + TropicalYear * OneDay, 0, 0, rate), 0.5 + OneDay);
  // The ratio passed is 0, so these conversions must not divide by it. The squared year is
  // multiplied in and divided out again, which rounds, hence the tolerance instead of an exact
  // match.
  EXPECT_NEAR(AnalyticDirectionTime(m, m, 0, 0.5, 0.5 + TropicalYear * TropicalYear * OneDay, 0, 0, rate),
              0.5 + OneDay, 1e-15);
}

// A mask stored for a moving point is ignored both in its definition and in a profile, since the
// point itself is the only object it has.
TEST_F(TechniquesTest, MovingPointMaskIsAlwaysObjectZeroAlone) {
  const std::string path =
      Write("t.scn", "[P]\nName=P\nKind=3\nMPKind=0\nMPBeginPoint=0\nMPDegrPerYear=1\n"
                     "Scan_Maska=1,1,1,1,9,9,\n");
  TScanList list;
  ASSERT_TRUE(list.LoadFromFile(path));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).Maska, MaskOf({0}));
  // This mask even turns object 0 off and others on; neither may take effect.
  const std::string profile = Write("p.als", "[P]\nScan_Maska=0,1,1,1,1,1,1,1,1,1,\n");
  list.LoadSettings(profile);
  EXPECT_EQ(list.Items(0).Maska, MaskOf({0}));
}

// A profile without the technique's section is treated in two ways: Use and the orb table keep
// their present values, while aspects, situation and mask go back to their defaults.
TEST_F(TechniquesTest, SectionMissingFromAProfile) {
  const std::string path = Write("t.scn", std::string("[T]\n") + TransitKeys +
                                              "Use=0\nScan_Orb=1.5\nScan_Aspects=1,2,\nScan_Situation=1,2,5,\n"
                                              "Scan_Maska=1,1,0,0,0,0,0,0,9,\n");
  TScanList list;
  ASSERT_TRUE(list.LoadFromFile(path));
  // The reference is held across LoadSettings below, which therefore has to change the items in
  // place and not rebuild the list.
  TScan& s = list.Items(0);
  EXPECT_FALSE(s.Use);
  EXPECT_EQ(s.Aspects, (ElementSet{1, 2}));
  EXPECT_EQ(s.Situation, (ElementSet{1, 2, 5}));
  // Values missing from the mask take the default mask's: object 9 of a transit is used.
  EXPECT_EQ(s.Maska, MaskOf({0, 1, 9}, {8}));
  // A cell changed only in memory, to show that the present orb values stay and are not read anew
  // from the definition.
  s.ScanOrbTable[1][2] = 3.0;
  list.LoadSettings(Write("p.als", "[Other]\nUse=1\n"));
  EXPECT_FALSE(s.Use);
  EXPECT_EQ(s.ScanOrbTable[0][0], 1.5);
  EXPECT_EQ(s.ScanOrbTable[1][2], 3.0);
  EXPECT_EQ(s.Aspects, ElementSet::Range(1, 5));
  EXPECT_EQ(s.Situation, ElementSet{1});
  // The default depends on the parameters, so it is computed again for this technique; the stored
  // 9 for object 8 is gone.
  EXPECT_EQ(s.Maska, DefaultScanMask(s.Params));
}

TEST_F(TechniquesTest, SettingsRoundTrip) {
  // Longer than both fifty and sixty characters, so a name cut at either length would put the
  // settings into a new section.
  const std::string longName = "Section name of sixty characters and more, kept whole by the list";
  // The settings go back into the definition file itself, next to a key and a section the list
  // knows nothing of.
  const std::string path =
      Write("OrvaS.scn", "[" + longName + "]\n" + TransitKeys + "Comment=kept\n[Unrelated]\nX=1\n");
  TScanList list;
  ASSERT_TRUE(list.LoadFromFile(path));
  ASSERT_EQ(list.Count(), 1);
  TScan& s = list.Items(0);
  s.Use = false;
  // One sixth has no exact decimal form. Ten decimals store 0.1666666667, about 3.3e-11 too high,
  // which is why the reloaded value is compared within 1e-10.
  s.ScanOrbTable[0][0] = 1.0 / 6.0;
  s.ScanOrbTable[1][5] = 2.25;
  s.Aspects = ElementSet{1, 3, 24};
  // An empty set is a choice of its own and is written as "*"; leaving the key out would bring
  // back the default {1} at the next load.
  s.Situation = ElementSet{};
  s.Maska = MaskOf({0, 1, 27}, {19});
  std::string error;
  ASSERT_TRUE(list.SaveSettings(path, &error)) << error;

  TSpecIniFile ini(path);
  EXPECT_EQ(ini.ReadString(longName, "Scan_Orb_0_0", ""), "0.1666666667");
  EXPECT_EQ(ini.ReadString(longName, "Scan_Orb_1_5", ""), "2.2500000000");
  EXPECT_EQ(ini.ReadString(longName, "Use", ""), "0");
  EXPECT_EQ(ini.ReadString(longName, "Scan_Aspects", ""), "1,3,24,");
  EXPECT_EQ(ini.ReadString(longName, "Scan_Situation", ""), "*");
  EXPECT_EQ(ini.ReadString(longName, "Scan_Maska", ""),
            "1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,9,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,");
  // The definition and everything else stay; no section under a cut name appears.
  EXPECT_EQ(ini.ReadString(longName, "Comment", ""), "kept");
  EXPECT_EQ(ini.ReadString("Unrelated", "X", ""), "1");
  // Two sections before and two after: nothing was added under another name.
  EXPECT_EQ(ini.ReadSections().size(), 2u);

  TScanList again;
  ASSERT_TRUE(again.LoadFromFile(path));
  ASSERT_EQ(again.Count(), 1);
  const TScan& r = again.Items(0);
  EXPECT_FALSE(r.Use);
  EXPECT_NEAR(r.ScanOrbTable[0][0], 1.0 / 6.0, 1e-10);
  EXPECT_EQ(r.ScanOrbTable[0][0], 0.1666666667);
  EXPECT_EQ(r.ScanOrbTable[1][5], 2.25);
  // A cell nobody changed comes back as the default orb of 1.0.
  EXPECT_EQ(r.ScanOrbTable[0][1], 1.0);
  EXPECT_EQ(r.Aspects, (ElementSet{1, 3, 24}));
  EXPECT_TRUE(r.Situation.Empty());
  EXPECT_EQ(r.Maska, MaskOf({0, 1, 27}, {19}));
}

TEST_F(TechniquesTest, SettingsIntoAProfileKeepItsOtherKeys) {
  const std::string path = Write("t.scn", std::string("[T]\n") + TransitKeys);
  TScanList list;
  ASSERT_TRUE(list.LoadFromFile(path));
  const std::string profile = Write("p.als", "[Profile]\nTmeStep=8\n");
  // The target is the path passed in, not the file the list was loaded from, and the error text is
  // optional.
  ASSERT_TRUE(list.SaveSettings(profile));
  TSpecIniFile ini(profile);
  EXPECT_EQ(ini.ReadInteger("Profile", "TmeStep", 0), 8);
  EXPECT_EQ(ini.ReadString("T", "Use", ""), "1");
  // A profile thus holds settings only, and a list has to be loaded from its definition file
  // before a profile can be applied.
  EXPECT_FALSE(ini.ValueExists("T", "Kind"));  // definitions are never written
}

TEST_F(TechniquesTest, FailedSaveIsReportedAndLeavesTheFile) {
  const std::string path = Write("OrvaS.scn", std::string("[T]\n") + TransitKeys);
  const std::string before = ReadBytes(path);
  TScanList list;
  ASSERT_TRUE(list.LoadFromFile(path));
  // Without a change, the bytes after a successful save might equal the old ones, and the checks
  // on the file would prove less.
  list.Items(0).Use = false;
  for (const char* stage : {"open", "write", "flush", "rename"}) {
    // Returning false for one named stage breaks the save there while the stages before it run as
    // usual, so each point of failure is met in turn.
    TSpecIniFile::SetSaveFaultHook([stage](std::string_view s) { return s != stage; });
    std::string error;
    EXPECT_FALSE(list.SaveSettings(path, &error)) << stage;
    EXPECT_FALSE(error.empty()) << stage;
    EXPECT_EQ(ReadBytes(path), before) << stage;
  }
  // The hook is static and would otherwise fail the save below and those of later tests.
  TSpecIniFile::SetSaveFaultHook({});
  // The definition file is the only entry left, so no failed stage has left a temporary file in
  // the folder.
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename(), "OrvaS.scn");
  // The same call now succeeds and changes the file, which shows that the failures above came from
  // the hook alone.
  EXPECT_TRUE(list.SaveSettings(path));
  EXPECT_NE(ReadBytes(path), before);
}

}  // namespace
}  // namespace orva
