/*
 * Checks aspect arithmetic, longitude and right ascension conversions, the day or night decision
 * and formula strings against values worked out by hand. A formula is a byte string in which small
 * numbers name objects, 250 and 251 are plus and minus, and a pair of 254 or 253 bytes encloses a
 * constant or a yearly rate. Small helpers build such strings and a position table, and
 * evaluation, object listing and text output are then tried on them. Settings and the current
 * formula outlive a test, so the fixture resets both around each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/aspects.h"
#include "core/glyphs.h"
#include "core/houses.h"
#include "core/settings.h"
#include "core/spherical.h"
#include "core/timescale.h"

namespace orva {
namespace {

class AspectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    ResetFormulaString();
  }
  void TearDown() override {
    ResetSettings();
    ResetFormulaString();
  }
};

TEST_F(AspectsTest, Table) {
  EXPECT_EQ(AspectTable[1].Label, "  0°");
  EXPECT_EQ(AspectTable[19].Label, "Антис");
  EXPECT_EQ(AspectTable[20].Label, "КонтрАнтис");
  EXPECT_DOUBLE_EQ(AspectTable[14].Angle, 51.428571);
  EXPECT_DOUBLE_EQ(AspectTable[22].Angle, AspectParallel);
  EXPECT_DOUBLE_EQ(AspectTable[24].Angle, 22.5);
  EXPECT_DOUBLE_EQ(AspectTable[6].Weight, 0.3);
  EXPECT_EQ(AspectTable[7].Group, 6);
  for (int i = 25; i <= 84; ++i) {
    EXPECT_EQ(AspectTable[i].Label, "  °");
    EXPECT_EQ(AspectTable[i].Angle, 0.0);
  }
}

TEST_F(AspectsTest, AspectInOrb) {
  struct Case {
    double angle, orb, first, second;
    bool expected;
  };
  // Rows hold aspect angle, orb and two positions. In the first row 275 - 10 = 265, whose shorter
  // arc is 95. The antiscion codes test the sum instead: 10 + 170.5 is 0.5 from 180 and passes, 10
  // + 172 is 2 away and fails even with a given orb of 5.
  const Case cases[] = {
      {90, 6, 10, 275, true},          // d = 95, 5 from the square
      {90, 5, 10, 275, false},         // strict
      {0, 3, 359, 1, true},            // across 0
      {120, 2, 0, 241, true},          // the other side
      {1000, 0.5, 10, 170.5, true},    // antiscion: orb 1 whatever is given
      {1000, 5, 10, 172, false},
      {2000, 0.1, 10, 350.9, true},    // contra-antiscion
      {3000, 5, 10, 10.2, false},      // parallel: declination orb 1/6
      {3000, 5, 10, 10.1, true},
      {4000, 5, 10, -10.1, true},      // contra-parallel
      {5000, 5, 10, 10, false},        // unknown code
      {0, 3, Undefined, 1, false},
      {0, 3, 1, Undefined, false},
      {0, 3, std::nan(""), 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AspectInOrb(c.angle, c.orb, c.first, c.second), c.expected)
        << c.angle << " " << c.orb << " " << c.first << " " << c.second;
  }
  // The declination orb comes from the settings, not from the argument: a difference of 0.2 failed
  // above with orb 5 and passes here with orb 0.
  UpdateSettings([](Settings& s) { s.DeclinationOrb = 0.5; });
  EXPECT_TRUE(AspectInOrb(3000, 0, 10, 10.2));
}

TEST_F(AspectsTest, AspectPointsAndSignedDistances) {
  // An aspect has two exact points, one on each side of the second position, and the one nearer
  // the first position is returned. For 60 degrees from 0 these are 60 and 300, so 100 gives 60
  // and 250 gives 300.
  EXPECT_DOUBLE_EQ(AspectPoint(2, 100, 0), 60.0);
  EXPECT_DOUBLE_EQ(AspectPoint(2, 250, 0), 300.0);
  EXPECT_DOUBLE_EQ(AspectPoint(1, 5, 400), 400.0);  // not reduced
  EXPECT_DOUBLE_EQ(AspectPoint(5, 5, 300), 120.0);
  EXPECT_DOUBLE_EQ(AspectPoint(19, 5, 10), 170.0);
  EXPECT_DOUBLE_EQ(AspectPoint(20, 5, 10), 350.0);
  EXPECT_DOUBLE_EQ(AspectPoint(3, 0, 0), 270.0);  // equal distances: minus
  EXPECT_EQ(AspectPoint(0, 0, 0), Undefined);
  EXPECT_EQ(AspectPoint(85, 0, 0), Undefined);

  // The sign is the exact point minus the first position, taken along the shorter arc: 90 - 85 = 5
  // before the square, 90 - 95 = -5 after it.
  EXPECT_NEAR(SignedAspectDistance(3, 85, 0), 5.0, 1e-12);
  EXPECT_NEAR(SignedAspectDistance(3, 95, 0), -5.0, 1e-12);
  EXPECT_NEAR(SignedAspectDistance(1, 358, 2), 4.0, 1e-12);
  EXPECT_NEAR(SignedAspectDistance(22, 10, 8), 2.0, 1e-12);
  EXPECT_NEAR(SignedAspectDistance(23, 10, -8), 2.0, 1e-12);
  EXPECT_EQ(SignedAspectDistance(3, Undefined, 0), Undefined);
}

TEST_F(AspectsTest, LongitudeAndRightAscension) {
  // The samples cover all four quadrants and both sides of 90, so an inverse that lost the
  // quadrant would fail.
  for (double x : {0.0, 30.0, 89.0, 91.0, 180.0, 250.0, 359.0}) {
    EXPECT_NEAR(RAToLongitudeFixed(LongitudeToRAFixed(x)), x, 1e-9);
  }
  EXPECT_NEAR(LongitudeToRAFixed(90.0), 90.0, 1e-12);
  EXPECT_NEAR(LongitudeToRA(90.0, 1.0), 90.0, 1e-12);
  EXPECT_NEAR(LongitudeToRAFixed(30.0), 27.9084, 1e-3);
  // The MC of a moment is the ecliptic point of its sidereal angle.
  const double T = 0.9;
  EXPECT_NEAR(LongitudeToRA(MidheavenAt(T, 37.5), T), 15.0 * LocalSiderealTime(T, 37.5), 1e-9);
}

TEST_F(AspectsTest, DayChart) {
  ChartRecord c;
  // Equal houses from 0, so house k starts at 30 * (k - 1) and the expected house can be read from
  // the longitude.
  for (int k = 1; k <= 12; ++k) c.GeoLong[CuspObject(k)] = 30.0 * (k - 1);
  c.GeoLong[0] = 200.0;  // house 7
  EXPECT_TRUE(IsDayChart(c));
  c.GeoLong[0] = 100.0;  // house 4
  EXPECT_FALSE(IsDayChart(c));
  c.GeoLong[CuspObject(5)] = Undefined;
  c.GeoLong[0] = 200.0;
  EXPECT_FALSE(IsDayChart(c));  // no cusps: night
}

ObjectTable Positions() {
  // Only objects 0 to 2 get a position; object 3 therefore serves as the Undefined one in the
  // formula tests.
  ObjectTable p = UndefinedObjects();
  p[0] = 10.0;
  p[1] = 20.0;
  p[2] = 40.0;
  return p;
}

std::string Bytes(std::initializer_list<int> b) {
  // Byte 0 names object 0, so the string is built byte by byte; a C string literal would end
  // there.
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

std::string Section(int open, int sign, const std::string& number) {
  // The opening byte also closes the section, with the sign directly after the opening one.
  return Bytes({open, sign}) + number + Bytes({open});
}

TEST_F(AspectsTest, FormulaEvaluation) {
  const ObjectTable p = Positions();
  const double T2000 = DateToCenturies(2000, 1, 1, 0.0);
  // 10 + 20 - 40 = -10, reduced to 350.
  EXPECT_DOUBLE_EQ(EvaluateFormula(CurrentFormulaString(), p, 0.5), 350.0);
  // Fixed point 1 30' added, moving point of 1 degree a year.
  EXPECT_NEAR(EvaluateFormula(Bytes({0}) + Section(254, 250, "  1.30000"), p, 0.5), 11.5, 1e-12);
  // One tropical year after the start of 2000, a rate of 1 has grown to exactly 1 degree: 10 + 1 =
  // 11.
  EXPECT_NEAR(EvaluateFormula(Bytes({0}) + Section(253, 250, "  1.00000"), p,
                              T2000 + TropicalYear * OneDay),
              11.0, 1e-9);
  EXPECT_NEAR(EvaluateFormula(Bytes({0}) + Section(253, 251, "  1.00000"), p,
                              T2000 + TropicalYear * OneDay),
              9.0, 1e-9);
  // An Undefined object, a byte that is no object, a section that does not
  // parse or is left open: Undefined, never a reduced value.
  EXPECT_EQ(EvaluateFormula(Bytes({0, 250, 3}), p, 0.5), Undefined);
  EXPECT_EQ(EvaluateFormula(Bytes({0, 250, 40}), p, 0.5), Undefined);
  EXPECT_EQ(EvaluateFormula(Bytes({0, 250, 252}), p, 0.5), Undefined);
  EXPECT_EQ(EvaluateFormula(Bytes({0, 250, 255}), p, 0.5), Undefined);
  EXPECT_EQ(EvaluateFormula(Bytes({0}) + Section(254, 250, "1.x"), p, 0.5), Undefined);
  // A moving section that is empty or does not parse adds nothing; the rest still counts.
  const double later = T2000 + TropicalYear * OneDay;
  // Unlike a damaged constant, a damaged rate counts as zero, so 10 + 0 + 20 = 30 and a valid rate
  // after it still adds its degree.
  for (const std::string& rate : {std::string(""), std::string("1.x"), std::string("  "),
                                  std::string("-")}) {
    EXPECT_DOUBLE_EQ(EvaluateFormula(Bytes({0}) + Section(253, 250, rate) + Bytes({250, 1}), p, later),
                     30.0)
        << "[" << rate << "]";
    EXPECT_NEAR(EvaluateFormula(Bytes({0}) + Section(253, 250, rate) +
                                    Section(253, 250, "  1.00000"),
                                p, later),
                11.0, 1e-9)
        << "[" << rate << "]";
  }
  EXPECT_EQ(EvaluateFormula(Bytes({0, 254, 250}) + "1.3", p, 0.5), Undefined);
  EXPECT_DOUBLE_EQ(EvaluateFormula("", p, 0.5), 0.0);
}

TEST_F(AspectsTest, FormulaObjectsAndText) {
  // The space that opens the number is byte 32, which is also a valid object number. The loop
  // below therefore fails if the text inside a section is read as objects.
  const std::string f = Bytes({0, 250, 36, 251, 17}) + Section(254, 250, " 12.00000") + Bytes({251, 35});
  const FormulaObjectSet named = FormulaObjects(f);
  for (int i = 0; i < ObjectCount; ++i) {
    EXPECT_EQ(named[i], i == 0 || i == 36 || i == 17 || i == 35) << i;
  }
  const auto& glyphs = CurrentSettings()->ObjectGlyphs;
  EXPECT_EQ(FormulaText(CurrentFormulaString()),
            GlyphChar(glyphs[0]) + "+" + GlyphChar(glyphs[1]) + "-" + GlyphChar(glyphs[2]));
  EXPECT_EQ(FormulaText(Bytes({1}) + Section(253, 251, "  2.00000")),
            GlyphChar(glyphs[1]) + "-  2.00000 PERIOD");
  EXPECT_EQ(FormulaGlyph(250), "+");
  EXPECT_EQ(FormulaGlyph(251), "-");
  EXPECT_EQ(FormulaGlyph(77), "");

  // Eighty bytes go in and exactly FormulaMaxLength remain, so an overlong formula is cut, not
  // refused.
  SetFormulaString(std::string(80, '\x01'));
  EXPECT_EQ(CurrentFormulaString().size(), FormulaMaxLength);
}

}  // namespace
}  // namespace orva
