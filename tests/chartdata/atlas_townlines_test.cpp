// Town lines of the atlas: coordinates, inline zones, zone specs and histories, names, and the
// atlas searches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartdata/atlas.h"
#include "chartdata/townlines.h"
#include "core/timescale.h"

namespace orva {
namespace {

// Pins down how the text of a town line becomes a name, coordinates and a zone, using literal
// strings and no atlas files. The tests climb from single words (coordinates, inline zones, zone
// specs) through dated histories and references to zone lines, up to ParseTownLine, which combines
// them. The last two cover capital folding, prefix search and matching a town by name. Angles and
// times are packed throughout, so 55.45 is 55°45' and -5.3 is five and a half hours west.
double Noon(int y, int m, int d) { return DateToCenturies(y, m, d, 12.0); }

// The digits after the letter must be two (minutes) or four (minutes and seconds): 37E35 and
// 55N4500 pass, while 55N450 and 55N45000 fail. S and W, in either case, make the value negative.
TEST(AtlasCoordinateTest, LetterWordsPlainNumbersAndRanges) {
  struct Case {
    const char* word;
    bool ok;
    double value;
    CoordinateKind kind;
  };
  // Limits apply to the whole angle, not to the degrees alone: 90S0000 is accepted and 90N0001 is
  // not. Plain numbers are packed too, which is why 55.45 passes and 55.75 fails.
  const Case cases[] = {
      {"55N4500", true, 55.45, CoordinateKind::Latitude},
      {"37E35", true, 37.35, CoordinateKind::Longitude},
      {"33s5207", true, -33.5207, CoordinateKind::Latitude},
      {"46W3805", true, -46.3805, CoordinateKind::Longitude},
      {"0N0000", true, 0.0, CoordinateKind::Latitude},
      {"90S0000", true, -90.0, CoordinateKind::Latitude},
      {"180W0000", true, -180.0, CoordinateKind::Longitude},
      {"55.45", true, 55.45, CoordinateKind::Plain},
      {"-122.25", true, -122.25, CoordinateKind::Plain},
      // Out of range: the letter says which range.
      {"99N9999", false, 0, {}},
      {"91N0000", false, 0, {}},
      {"90N0001", false, 0, {}},
      {"181E0000", false, 0, {}},
      {"55N6000", false, 0, {}},
      {"55N4560", false, 0, {}},
      {"55.75", false, 0, {}},  // 75 minutes
      {"200", false, 0, {}},
      // Malformed.
      {"55N450", false, 0, {}},
      {"55N45000", false, 0, {}},
      {"N4500", false, 0, {}},
      {"5xN4500", false, 0, {}},
      {"55N45E0", false, 0, {}},
      {"Moscow", false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    double v = 12345.0;
    CoordinateKind k = CoordinateKind::Plain;
    EXPECT_EQ(ParseCoordinate(c.word, v, k), c.ok);
    // On failure the outputs are not examined, so the value and kind in the failing rows are
    // fillers.
    if (c.ok) {
      EXPECT_NEAR(v, c.value, 1e-9);
      EXPECT_EQ(k, c.kind);
    }
  }
}

TEST(AtlasZoneTest, InlineZoneWords) {
  double v = 0;
  EXPECT_TRUE(ParseInlineZone("3E00", v));
  EXPECT_DOUBLE_EQ(v, 3.0);
  EXPECT_TRUE(ParseInlineZone("5w30", v));
  EXPECT_DOUBLE_EQ(v, -5.3);
  // The sign has to survive zero hours: 0W25 is -0.25, which would be lost if the sign were put on
  // the hour part alone.
  EXPECT_TRUE(ParseInlineZone("0W25", v));
  EXPECT_DOUBLE_EQ(v, -0.25);
  for (const char* bad : {"300", "E00", "3E", "3EXX", "3.5E00", "Moscow"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseInlineZone(bad, v));
  }
}

TEST(AtlasZoneTest, ZoneSpecsOfEveryKind) {
  struct Case {
    const char* code;
    double longitude;
    bool ok;
    double value;
    std::int32_t type;
  };
  // Summer and war time add one hour and double summer time two, counted in minutes: 0W25SZ is -25
  // + 60 = 35 minutes, so 0.35, and 3W30SZ is -210 + 60 = -150 minutes, so -2.30. An unknown
  // suffix such as xx counts as standard. For LM the written offset is ignored and the longitude
  // decides: 9W00LM at 75°31'07" W gives -5.0204.
  const Case cases[] = {
      {"3E00ST", Undefined, true, 3.0, ZoneStandard},
      {"5W00SZ", Undefined, true, -4.0, ZoneSummer},
      // The hour is added to the time, not to the packed digits (which would give 0.75).
      {"0W25SZ", Undefined, true, 0.35, ZoneSummer},
      {"3W30SZ", Undefined, true, -2.30, ZoneSummer},
      {"5W00AR", Undefined, true, -4.0, ZoneWar},
      {"0E00DZ", Undefined, true, 2.0, ZoneDoubleSummer},
      {"2E31DZ", Undefined, true, 4.31, ZoneDoubleSummer},
      {"0W30DZ", Undefined, true, 1.30, ZoneDoubleSummer},
      {"1e00xx", Undefined, true, 1.0, ZoneStandard},
      // Local mean time of the town: 37°36'56" E / 15 = 2h 30m 27.7s.
      {"0E00LM", 37.3656, true, 2.3028, ZoneLocalMean},
      {"9W00LM", -75.3107, true, -5.0204, ZoneLocalMean},
      {"0E00LM", Undefined, false, 0, 0},
      {"ST", Undefined, false, 0, 0},
      {"3X00ST", Undefined, false, 0, 0},
      {"3E0.5ST", Undefined, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    double v = 0;
    std::int32_t type = -1;
    EXPECT_EQ(ParseZoneSpec(c.code, c.longitude, v, type), c.ok);
    if (c.ok) {
      EXPECT_NEAR(v, c.value, 1e-9);
      EXPECT_EQ(type, c.type);
    }
  }
  // The names are indexed by the zone type constants, so their order and that of the constants
  // must agree.
  EXPECT_EQ(ZoneTypeNames[ZoneStandard], "Стандартное");
  EXPECT_EQ(ZoneTypeNames[ZoneDoubleSummer], "Двойное Летнее");
}

// An entry does not apply on its own date but from the next day: with a change on 4/1/1981, noon
// of 1 April still gives 2.0 and noon of 2 April gives 4.0. Dates are month first, so 13/1/1981 is
// rejected.
TEST(AtlasZoneTest, HistoriesTakeTheLastEntryStrictlyBeforeTheChartDate) {
  const std::string h = "2E00ST, 4/1/1981 3E00SZ";
  std::int32_t type = -1;
  EXPECT_DOUBLE_EQ(ResolveZoneHistory(h, type, Noon(1981, 4, 1), 0.0), 2.0);
  EXPECT_EQ(type, ZoneStandard);
  EXPECT_DOUBLE_EQ(ResolveZoneHistory(h, type, Noon(1981, 4, 2), 0.0), 4.0);
  EXPECT_EQ(type, ZoneSummer);
  // The first entry has no date and covers everything before the first change, however early.
  EXPECT_DOUBLE_EQ(ResolveZoneHistory(h, type, Noon(1900, 1, 1), 0.0), 2.0);

  // A single entry, local mean time before a standard zone, and changes to and fro.
  EXPECT_DOUBLE_EQ(ResolveZoneHistory("5W00SZ", type, Noon(2000, 1, 1), 0.0), -4.0);
  EXPECT_EQ(type, ZoneSummer);
  // Each date belongs to the zone written after it. Noon on 8/15/1919 therefore still has the
  // 4E00ST begun on 6/30/1919, and 3E00ST follows on the 16th.
  const std::string moscow = "0E00LM,12/31/1879 2E30ST,5/31/1918 2E31DZ,6/30/1919 4E00ST,8/15/1919 3E00ST";
  EXPECT_DOUBLE_EQ(ResolveZoneHistory(moscow, type, Noon(1870, 6, 1), 37.3656), 2.3028);
  EXPECT_EQ(type, ZoneLocalMean);
  EXPECT_DOUBLE_EQ(ResolveZoneHistory(moscow, type, Noon(1918, 7, 1), 37.3656), 4.31);
  EXPECT_EQ(type, ZoneDoubleSummer);
  EXPECT_DOUBLE_EQ(ResolveZoneHistory(moscow, type, Noon(1919, 8, 15), 37.3656), 4.0);
  EXPECT_DOUBLE_EQ(ResolveZoneHistory(moscow, type, Noon(1919, 8, 16), 37.3656), 3.0);
  EXPECT_EQ(type, ZoneStandard);

  // Any bad entry makes the whole history undefined and leaves the type alone.
  for (const char* bad : {"", ",", "2E00ST, 4/1/1981 3E00", "2E00ST, 13/1/1981 3E00ST", "2E00ST, 4/1/1981",
                          "2E00ST, 4-1-1981 3E00ST", "2X00ST, 4/1/1981 3E00ST", "2E00ST, 4/1/x 3E00ST"}) {
    SCOPED_TRACE(bad);
    // Reset for every string, to a value chosen by the test, so that any write to type by a failed
    // call shows.
    type = 7;
    EXPECT_EQ(ResolveZoneHistory(bad, type, Noon(2000, 1, 1), 0.0), Undefined);
    EXPECT_EQ(type, 7);
  }
}

// Names are compared with case respected and spaces removed. A reference without a matching line
// gives an empty string, while text that is already a history comes back unchanged.
TEST(AtlasZoneTest, ReferencesNameZoneLinesAsWritten) {
  const std::vector<std::string> zones = {"TIME1=1E00ST", "time1=2E00ST", "TIME=3E00ST,1/1/2000 4E00ST"};
  EXPECT_EQ(ResolveZoneReference("TIME1", zones), "1E00ST");
  EXPECT_EQ(ResolveZoneReference("time1", zones), "2E00ST");
  EXPECT_EQ(ResolveZoneReference(" TIME 1 ", zones), "1E00ST");
  EXPECT_EQ(ResolveZoneReference("TIME", zones), "3E00ST,1/1/2000 4E00ST");  // "TIME1=" is no "TIME="
  EXPECT_EQ(ResolveZoneReference("TIME9", zones), "");
  EXPECT_EQ(ResolveZoneReference("3E00ST, 1/1/2000 4E00ST", zones), "3E00ST, 1/1/2000 4E00ST");
}

TEST(AtlasTownLineTest, NamesCoordinatesAndZones) {
  // The test parses at noon on 1 June 1981, between the two changes, so TIME means 3E00SZ: three
  // hours plus one of summer time, 4.0.
  const std::vector<std::string> zones = {"TIME=3E00ST,3/31/1981 3E00SZ,9/30/1981 3E00ST"};
  struct Case {
    const char* line;
    const char* name;
    double lat, lon, zone;
    std::int32_t type;
  };
  const double U = Undefined;
  // Three rows with the inline zone 2E00 show the precedence: a good history replaces it (4.0), a
  // reference that names no zone line leaves it (2.0), and a history with a bad entry makes the
  // zone undefined. Latitude must come before longitude, and one coordinate alone is taken as part
  // of the name.
  const Case cases[] = {
      {"Moscow 55N4500 37E3500", "Moscow", 55.45, 37.35, U, 0},
      {"Moscow 55N4500 37E3500@3E00ST", "Moscow", 55.45, 37.35, 3.0, ZoneStandard},
      {"Moscow                                         55N4500  37E3500@TIME", "Moscow", 55.45, 37.35, 4.0,
       ZoneSummer},
      {"Rio de Janeiro 22S5411 43W1215@TIME", "Rio de Janeiro", -22.5411, -43.1215, 4.0, ZoneSummer},
      {"Москва 55N4500 37E3500@TIME", "Москва", 55.45, 37.35, 4.0, ZoneSummer},
      // An inline zone word is not part of the name; a history replaces it.
      {"Moscow 3E00 55N4500 37E3500", "Moscow", 55.45, 37.35, 3.0, 0},
      {"New York 5W00 40N4251 74W0023", "New York", 40.4251, -74.0023, -5.0, 0},
      {"Moscow 2E00 55N4500 37E3500@TIME", "Moscow", 55.45, 37.35, 4.0, ZoneSummer},
      {"Moscow 2E00 55N4500 37E3500@TIME7", "Moscow", 55.45, 37.35, 2.0, 0},
      {"Moscow 2E00 55N4500 37E3500@3E00ST,bad", "Moscow", 55.45, 37.35, U, 0},
      // No coordinates: no history either, and the name is still what stands before them.
      {"Moscow 99N9999 37E3500@TIME", "Moscow", U, U, U, 0},
      {"Moscow 37E3500 55N4500@TIME", "Moscow", U, U, U, 0},
      {"Moscow", "Moscow", U, U, U, 0},
      {"Moscow 55N4500", "Moscow 55N4500", U, U, U, 0},
      {"", "", U, U, U, 0},
      {"Zero 0N0000 0E0000   @TIME", "Zero", 0.0, 0.0, 4.0, ZoneSummer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TownLineInfo t = ParseTownLine(c.line, zones, DateToCenturies(1981, 6, 1, 12.0));
    EXPECT_EQ(t.Name, c.name);
    // Undefined takes part in these comparisons as an ordinary number, so rows without coordinates
    // or zone need no branch of their own.
    EXPECT_NEAR(t.Latitude, c.lat, 1e-9);
    EXPECT_NEAR(t.Longitude, c.lon, 1e-9);
    EXPECT_NEAR(t.Zone, c.zone, 1e-9);
    EXPECT_EQ(t.Type, c.type);
  }
  // Only the first 100 characters of the first field count.
  const std::string longName(96, 'x');
  // The 96 letters and the space fill 97 characters, leaving room for just "55N" of the latitude,
  // which is then no coordinate.
  const TownLineInfo cut = ParseTownLine(longName + " 55N4500 37E3500", zones, 0.0);
  EXPECT_EQ(cut.Latitude, Undefined);
}

TEST(AtlasSearchTest, FoldsLatinGreekAndCyrillicCapitals) {
  EXPECT_EQ(FoldForSearch("москва"), "МОСКВА");
  EXPECT_EQ(FoldForSearch("ёлки-ЁЛКИ ўї"), "ЁЛКИ-ЁЛКИ ЎЇ");
  EXPECT_EQ(FoldForSearch("zürich łódź ştefan şi ţară"), "ZÜRICH ŁÓDŹ ŞTEFAN ŞI ŢARĂ");
  // ß stays as it is, while ÿ becomes Ÿ. In the Greek line below, final ς folds to the same Σ as
  // an ordinary sigma would.
  EXPECT_EQ(FoldForSearch("ș ț ñ ÿ ß"), "Ș Ț Ñ Ÿ ß");
  EXPECT_EQ(FoldForSearch("αθήνα ς"), "ΑΘΉΝΑ Σ");
  EXPECT_EQ(FoldForSearch("hà nội"), "HÀ NỘI");
  // Bytes that are not valid UTF-8 pass through unchanged, and the letter before them is still
  // folded.
  EXPECT_EQ(FoldForSearch(std::string("a\xFF\xC3")), std::string("A\xFF\xC3"));

  // The keys are already in capitals; the search folds the typed prefix and not the keys it is
  // given here.
  const std::vector<std::string> keys = {"MOSCOW", "MOSCOW MILLS", "МОСКВА", "МОСКОВСКИЙ"};
  EXPECT_EQ(FindByPrefix(keys, "mos"), 0);
  // The third argument is the index where the search starts, and that index is included. From 2
  // onwards the keys are Cyrillic, so the Latin "mos" finds nothing.
  EXPECT_EQ(FindByPrefix(keys, "mos", 1), 1);
  EXPECT_EQ(FindByPrefix(keys, "mos", 2), -1);
  EXPECT_EQ(FindByPrefix(keys, "моск"), 2);
  EXPECT_EQ(FindByPrefix(keys, "московс"), 3);
  // An empty prefix finds nothing, rather than matching the first key.
  EXPECT_EQ(FindByPrefix(keys, ""), -1);
}

TEST(AtlasSearchTest, TheRememberedTownIsFoundByItsWholeName) {
  const AtlasSelectionValues defaults;
  // The remembered text is 63 bytes, far longer than the name "Moscow" it stands for, so matching
  // has to compare names and not whole strings.
  EXPECT_EQ(defaults.Town.size(), 47u + 16u);
  EXPECT_TRUE(TownMatchesSelection("Moscow 55N4508 37E3656@TIME", defaults.Town));
  EXPECT_FALSE(TownMatchesSelection("Moscow Mills 38N5652 90W5505@TIME", defaults.Town));
  EXPECT_FALSE(TownMatchesSelection("Moscow Mills 38N5652 90W5505@TIME", "Moscow"));
  // A bare name says nothing of the place: this Moscow, at other coordinates, matches as well.
  // Telling namesakes apart is left to the choice of section.
  EXPECT_TRUE(TownMatchesSelection("Moscow 46N4357 117W0001@TIME", "Moscow"));
  EXPECT_TRUE(TownMatchesSelection("Rio de Janeiro 22S5411 43W1215@TIME", "Rio de Janeiro"));
  EXPECT_FALSE(TownMatchesSelection("Rio de Janeiro 22S5411 43W1215@TIME", "Rio"));
  EXPECT_FALSE(TownMatchesSelection("Moscow 55N4508 37E3656@TIME", ""));
}

}  // namespace
}  // namespace orva
