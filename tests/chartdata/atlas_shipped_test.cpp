// The atlas the program ships: it opens, its index is the one its sections give, and a table of
// towns gives the coordinates of the source data and the offsets tzdata gives at local noon.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "chartdata/atlas.h"
#include "chartdata/atlasfiles.h"
#include "chartdata/chartdb.h"
#include "chartdata/townlines.h"
#include "chartfiles_testing.h"
#include "core/conv.h"
#include "core/timescale.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// Checks the shipped atlas data as a user of the program would meet it, reading from the data
// folder and writing nothing there. Each test opens the towns file as a TMultiFile, reads a
// section by name and hands its town lines, with the section's zone lines, to the parser or the
// matcher. Where a country and region are the starting point, the index supplies the section name.
// The expected places, dates and offsets stand in the two tables below, which are paired by
// position.
const fs::path DataDir = ORVA_DATA_DIR;

// The three names are lookup keys used in turn: country picks the index entry, region picks the
// section, and name picks the line in it. They must be spelt as the atlas spells them, or the test
// stops at an assertion.
struct Town {
  const char* country;
  const char* region;
  const char* name;
  // Plain decimal degrees, unlike the packed degrees, minutes and seconds of the atlas, so the
  // test converts the atlas value before comparing.
  double latitude, longitude;  // decimal degrees of the source data
  // Packed zone at local noon of each date of Dates (from tzdata 2025b).
  std::vector<double> zones;
};

struct Date {
  int y, m, d;
};
// Position matters: entry i here belongs to zones[i] of every town. A date added or moved here
// needs the same change in each row of Towns. Both January and July occur, so summer time shows in
// either hemisphere.
const Date Dates[] = {{1930, 7, 1}, {1943, 7, 1}, {1960, 1, 15}, {1975, 7, 1},  {1985, 1, 15},
                      {1985, 7, 1}, {1995, 7, 1}, {2005, 1, 15}, {2012, 1, 15}, {2015, 7, 1},
                      {2024, 7, 1}, {2050, 1, 15}, {2090, 7, 1}};

// Zones are hours and minutes packed as H.MM, not decimal hours: Kathmandu's 5.45 is 5 h 45 min.
// Its row changes from 5.30 to 5.45 between the sixth date, July 1985, and the seventh, July 1995.
const Town Towns[] = {
    {"Russia", "Russia", "Moscow", 55.75222, 37.61556, {3, 3, 3, 3, 3, 4, 4, 3, 4, 3, 3, 3, 3}},
    // A village of a thousand people (and a namesake in Siberia, in another region).
    {"Russia", "Russia", "Zykovo", 54.06853, 45.08633, {3, 3, 3, 3, 3, 4, 4, 3, 4, 3, 3, 3, 3}},
    {"United States", "United States", "New York City", 40.71427, -74.00597,
     {-4, -4, -5, -4, -5, -4, -4, -5, -5, -4, -4, -5, -4}},
    {"Brazil", "Brazil", "São Paulo", -23.5475, -46.63611, {-3, -3, -3, -3, -3, -3, -3, -2, -2, -3, -3, -3, -3}},
    {"Argentina", "Tierra del Fuego (TF)", "Ushuaia", -54.81084, -68.31591,
     {-4, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3}},
    {"Australia", "Australia", "Sydney", -33.86785, 151.20732, {10, 10, 10, 10, 11, 10, 10, 11, 11, 10, 10, 11, 10}},
    {"Japan", "Japan", "Tokyo", 35.6895, 139.69171, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
    {"Kenya", "Kenya", "Nairobi", -1.28333, 36.81667, {2.30, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
    {"India", "India", "Kolkata", 22.56263, 88.36304,
     {5.30, 6.30, 5.30, 5.30, 5.30, 5.30, 5.30, 5.30, 5.30, 5.30, 5.30, 5.30, 5.30}},
    {"Nepal", "Nepal", "Kathmandu", 27.70169, 85.3206,
     {5.30, 5.30, 5.30, 5.30, 5.30, 5.30, 5.45, 5.45, 5.45, 5.45, 5.45, 5.45, 5.45}},
    {"Ireland", "Ireland", "Dublin", 53.33306, -6.24889, {1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1}},
};

TEST(ShippedAtlasTest, TheIndexIsTheOneItsSectionsGive) {
  TMultiFile file;
  ASSERT_TRUE(file.Create(DataDir / AtlasTownsFileName));
  EXPECT_GT(file.SectionCount(), 300);
  filetest::TempDir dir;
  // The index is rebuilt into a temporary folder, so the shipped one stays as it is and can be
  // compared byte for byte.
  ASSERT_TRUE(RebuildAtlasIndex(file, dir / "TOWNS.NDX"));
  EXPECT_EQ(filetest::ReadBytes(dir / "TOWNS.NDX"), filetest::ReadBytes(DataDir / AtlasIndexFileName));

  std::vector<TCountry> countries;
  ASSERT_TRUE(LoadAtlasIndex(DataDir / AtlasIndexFileName, countries));
  EXPECT_GT(countries.size(), 200u);
  // The remembered default finds Moscow.
  const AtlasSelectionValues defaults;
  // Points into countries, so that vector must not be changed while russia is in use.
  const TCountry* russia = nullptr;
  for (const TCountry& c : countries)
    if (c.Name == defaults.Country) russia = &c;
  ASSERT_NE(russia, nullptr);
  ASSERT_FALSE(russia->Regions.empty());
  EXPECT_EQ(russia->Regions.front(), defaults.Region);
  AtlasSection section;
  ASSERT_TRUE(ReadAtlasSection(file, "Russia.tww", section));
  int found = -1;
  // The condition on found ends the loop at the first match, so a later town of the same name
  // cannot replace it.
  for (std::size_t i = 0; i < section.TownLines.size() && found < 0; ++i)
    if (TownMatchesSelection(section.TownLines[i], defaults.Town)) found = static_cast<int>(i);
  // Has to stop the test here: -1 cast to size_t below would index far past the end.
  ASSERT_GE(found, 0);
  EXPECT_EQ(ExtractTownName(section.TownLines[static_cast<std::size_t>(found)]), "Moscow");
}

TEST(ShippedAtlasTest, TownsHaveTheSourceCoordinatesAndTheZonesOfTzdata) {
  TMultiFile file;
  ASSERT_TRUE(file.Create(DataDir / AtlasTownsFileName));
  std::vector<TCountry> countries;
  ASSERT_TRUE(LoadAtlasIndex(DataDir / AtlasIndexFileName, countries));
  for (const Town& town : Towns) {
    SCOPED_TRACE(town.name);
    std::string sectionName;
    for (const TCountry& c : countries) {
      if (c.Name != town.country) continue;
      for (const std::string& r : c.Regions)
        if (TownLineField(r, 1) == town.region) sectionName = TownLineField(r, 2);
    }
    ASSERT_FALSE(sectionName.empty()) << town.region;
    AtlasSection section;
    ASSERT_TRUE(ReadAtlasSection(file, sectionName, section));
    const std::string* line = nullptr;
    for (const std::string& l : section.TownLines)
      if (!line && TownMatchesSelection(l, town.name)) line = &l;
    ASSERT_NE(line, nullptr);
    // The date 0.0 is a filler, since name and coordinates are what is checked from this result;
    // zones are parsed again below for each date.
    const TownLineInfo first = ParseTownLine(*line, section.ZoneLines, 0.0);
    EXPECT_EQ(first.Name, town.name);
    // Within the half second of arc that the words round to.
    EXPECT_NEAR(SexagesimalToDecimal(first.Latitude), town.latitude, 0.5 / 3600 + 1e-9);
    // Moscow's 37.61556 is 37°36'56.016", which rounds to 37E3656, packed as 37.3656. Converted
    // back that is 37.615556, well inside the tolerance of about 0.00014 degree.
    EXPECT_NEAR(SexagesimalToDecimal(first.Longitude), town.longitude, 0.5 / 3600 + 1e-9);
    // Guards the indexing of zones[i] below against a row with too few offsets.
    ASSERT_EQ(town.zones.size(), std::size(Dates));
    for (std::size_t i = 0; i < std::size(Dates); ++i) {
      const Date& d = Dates[i];
      SCOPED_TRACE(d.y);
      // The line is parsed afresh for each date because the zone is resolved from its history at
      // the moment given.
      const TownLineInfo t = ParseTownLine(*line, section.ZoneLines, DateToCenturies(d.y, d.m, d.d, 12.0));
      EXPECT_NEAR(t.Zone, town.zones[i], 1e-9) << d.m << "/" << d.d;
    }
  }
}

TEST(ShippedAtlasTest, EveryTownSavedToAChartFileReadsBackAsTheDialogShowsItOrIsRefused) {
  // The place the chart data dialog shows for a town (the atlas hands it over as the chart files
  // hold it), saved as a chart's place and read back.
  TMultiFile file;
  ASSERT_TRUE(file.Create(DataDir / AtlasTownsFileName));
  std::vector<TCountry> countries;
  ASSERT_TRUE(LoadAtlasIndex(DataDir / AtlasIndexFileName, countries));
  // A set, so that a section named by several region lines is read and counted once.
  std::set<std::string> sections;
  for (const TCountry& c : countries)
    for (const std::string& r : c.Regions) sections.insert(TownLineField(r, 2));
  std::size_t towns = 0, folded = 0, refused = 0, changed = 0;
  std::string refusedNames;
  for (const std::string& name : sections) {
    AtlasSection section;
    ASSERT_TRUE(ReadAtlasSection(file, name, section)) << name;
    for (const std::string& line : section.TownLines) {
      ++towns;
      const std::string town = ExtractTownName(line);
      // Letters are fitted to the code page first and the result is cut to the place length
      // afterwards, since folding can change the number of bytes.
      const std::string shown = Utf8Truncate(FitToCodePage(town, CodePage::Win1251, 90).text, DbPlaceMaxLength);
      // Compared with the town cut to the same length, so a name that was merely too long does not
      // count as folded.
      if (shown != Utf8Truncate(town, DbPlaceMaxLength)) ++folded;
      ChartDbRecord r;
      r.AstName = "Town";
      r.Place = shown;
      // A refusal is an allowed outcome and is counted; what must not happen is a place accepted
      // here that reads back differently.
      if (!CheckRecordFitsFile(r, "towns.qvm")) {
        ++refused;
        refusedNames += town + "; ";
        continue;
      }
      // Encoding and decoding in memory stands in for a save and a load, without writing a file
      // for each town.
      if (DecodeDbRecord(EncodeDbRecord(r)).Place != shown) ++changed;
    }
  }
  EXPECT_GT(towns, 130000u);
  EXPECT_GT(folded, 25000u) << "São Paulo, Kraków, Zürich, Tromsø and the like";
  EXPECT_EQ(changed, 0u);
  EXPECT_LT(refused, 50u) << refusedNames;  // names in Greek or Arabic letters
}

TEST(ShippedAtlasTest, ZoneKindsFollowTheSummerTimes) {
  TMultiFile file;
  ASSERT_TRUE(file.Create(DataDir / AtlasTownsFileName));
  AtlasSection section;
  ASSERT_TRUE(ReadAtlasSection(file, "Russia.tww", section));
  const std::string* moscow = nullptr;
  for (const std::string& l : section.TownLines)
    if (!moscow && TownMatchesSelection(l, "Moscow")) moscow = &l;
  ASSERT_NE(moscow, nullptr);
  // zone is packed H.MM or H.MMSS: 2.3028 is 2 h 30 min 28 s, and 4.31 is 2 h 31 min with two
  // hours of double summer time added.
  struct Case {
    int y, m, d;
    double zone;
    std::int32_t type;
  };
  // Local mean time before 1880, Moscow mean time, the double summer time of 1918, and summer
  // time.
  for (const Case& c : {Case{1870, 1, 1, 2.3028, ZoneLocalMean}, Case{1900, 1, 1, 2.30, ZoneStandard},
                        Case{1918, 7, 1, 4.31, ZoneDoubleSummer}, Case{1985, 7, 1, 4.0, ZoneSummer},
                        Case{1985, 1, 15, 3.0, ZoneStandard}}) {
    SCOPED_TRACE(c.y);
    const TownLineInfo t = ParseTownLine(*moscow, section.ZoneLines, DateToCenturies(c.y, c.m, c.d, 12.0));
    EXPECT_NEAR(t.Zone, c.zone, 1e-9);
    EXPECT_EQ(t.Type, c.type);
  }
}

}  // namespace
}  // namespace orva
