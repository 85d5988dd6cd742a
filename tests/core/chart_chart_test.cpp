/*
 * Computes whole charts and checks the resulting tables, mostly by relations between their entries
 * instead of stored positions. A test fills a ChartRecord with a moment and place, marks the
 * wanted objects in its Mask, and passes it to CalcChart or CalcChartEx, which write tables
 * indexed by object number and leave Undefined where there is no value. Mode 0 derives T from the
 * moment, mode 1 takes T as given and writes the moment. Settings, the formula string and the
 * high-latitude chooser are shared by the whole program, so they have to be set before the call
 * and reset between tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/aspects.h"
#include "core/chart.h"
#include "core/conv.h"
#include "core/houses.h"
#include "core/objectpos.h"
#include "core/settings.h"
#include "core/spherical.h"
#include "core/timescale.h"

namespace orva {
namespace {

// Resetting before and after each test keeps a changed house system, formula or chooser from
// reaching the next test, even when an assertion ends one early.
class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    ResetFormulaString();
    SetHighLatitudeChooser(nullptr);
  }
  void TearDown() override {
    ResetSettings();
    ResetFormulaString();
    SetHighLatitudeChooser(nullptr);
  }
};

// Time, zone, latitude and longitude are written as digits of base 60: 15.2730 is 15h 27m 30s and
// 55.45 is 55 degrees 45 minutes. T is not set here, and the mask starts empty so that each test
// names what it wants.
ChartRecord Moment(int y, int m, int d, double time, double zone, double lat, double lon) {
  ChartRecord c;
  c.AstName = "Test";
  c.Moment.IYear = y;
  c.Moment.IMonth = m;
  c.Moment.IDay = d;
  c.Moment.DHNatal = time;
  c.Moment.DGreen = zone;
  c.Moment.Place = "Somewhere";
  c.Moment.DLatitude = lat;
  c.Moment.DLongitude = lon;
  c.Mask.fill(0);
  return c;
}

ChartRecord Moscow() { return Moment(1987, 7, 14, 15.2730, 3.0, 55.45, 37.35); }

// The distance is taken around the circle, so 359 and 1 are 2 apart, and callers may pass sums
// such as a longitude + 180 without reducing them.
double Dist(double a, double b) { return std::abs(AngleDifference(a, b)); }

TEST_F(ChartTest, EmptyMaskStillGivesTheLuminariesAndLunarPoints) {
  ChartRecord c = Moscow();
  ASSERT_TRUE(CalcChart(c, 0, Undefined));
  EXPECT_DOUBLE_EQ(c.T, MomentToCenturies(c.Moment));
  for (int i = 0; i < ObjectCount; ++i) {
    // These six are computed with no mask byte set; every other object must stay Undefined.
    const bool always = i == 0 || i == 1 || (i >= 30 && i <= 33);
    EXPECT_EQ(c.GeoLong[i] != Undefined, always) << i;
  }
  EXPECT_NEAR(Dist(c.GeoLong[31], c.GeoLong[30] + 180.0), 0.0, 1e-9);
  EXPECT_NEAR(Dist(c.GeoLong[32], c.GeoLong[33] + 180.0), 0.0, 1e-9);
  for (int i = 0; i < ObjectCount; ++i) {
    // The tables for the later moment are filled by CalcChartEx when speeds are asked for, not by
    // a plain CalcChart.
    EXPECT_EQ(c.GeoLongLater[i], Undefined);
    EXPECT_EQ(c.SiderealLater[i], Undefined);
  }
  for (int i = 0; i < PlanetCount; ++i) {
    EXPECT_EQ(c.DailyMotion[i], Undefined);
    EXPECT_EQ(c.Reserved[i], Undefined);
  }
  EXPECT_EQ(c.AstName, "Test");
  EXPECT_EQ(c.Moment.Place, "Somewhere");
}

TEST_F(ChartTest, EveryWantedObjectIsFilledAndReduced) {
  ChartRecord c = Moscow();
  c.Mask.fill(1);
  ASSERT_TRUE(CalcChart(c, 0, c.T));
  for (int i = 0; i < ObjectCount; ++i) {
    // Objects 10 to 14 have no computation, so even a full mask leaves them Undefined.
    if (i >= 10 && i <= 14) {
      EXPECT_EQ(c.GeoLong[i], Undefined) << i;
      continue;
    }
    ASSERT_NE(c.GeoLong[i], Undefined) << i;
    EXPECT_TRUE(c.GeoLong[i] >= 0.0 && c.GeoLong[i] < 360.0) << i;
    EXPECT_TRUE(c.Draconic[i] >= 0.0 && c.Draconic[i] < 360.0) << i;
    // A plain difference is right here and Dist is not needed, because the sidereal longitude is
    // not brought back into 0..360.
    EXPECT_NEAR(c.GeoLong[i] - c.Sidereal[i], Ayanamsa(c.T, 1), 1e-9) << i;
  }
  for (int i = 0; i < PlanetCount; ++i) {
    EXPECT_NE(c.GeoLat[i], Undefined);
    EXPECT_NE(c.RVur[i], Undefined);
    EXPECT_NE(c.Decl[i], Undefined);
    EXPECT_NE(c.GeoDistance[i], Undefined);
    // The Moon has no heliocentric longitude, which the check after the loop confirms.
    if (i != 1) {
      EXPECT_NE(c.Helio[i], Undefined) << i;
    }
  }
  EXPECT_EQ(c.Helio[1], Undefined);
  EXPECT_DOUBLE_EQ(c.Draconic[30], 0.0);
  // Entry 0 of the heliocentric tables stands for the Earth: it has the Sun's distance and, in the
  // next line, the opposite longitude.
  EXPECT_DOUBLE_EQ(c.GeoDistance[0], c.HelioDistance[0]);
  EXPECT_NEAR(Dist(c.Helio[0], c.GeoLong[0] + 180.0), 0.0, 0.01);
  EXPECT_NE(c.TopoMoonLong, Undefined);
  // Cusps 1 and 10 are the Ascendant and the MC; houses 1..12 in order.
  EXPECT_NEAR(Dist(c.GeoLong[27], MidheavenAt(c.T, SexagesimalToDecimal(37.35))), 0.0, 1e-6);
}

TEST_F(ChartTest, PartOfFortuneForcesItsInputsAndRestoresTheMask) {
  ChartRecord c = Moscow();
  c.Mask[35] = 1;
  // The computation needs objects 0, 1 and 18 for this point although the mask lacks them. The
  // copy shows that the caller's mask comes back unchanged.
  const ObjectMask before = c.Mask;
  ASSERT_TRUE(CalcChart(c, 0, Undefined));
  EXPECT_EQ(c.Mask, before);
  const double a = c.GeoLong[18], moon = c.GeoLong[1], sun = c.GeoLong[0];
  ASSERT_NE(a, Undefined);
  const bool day = IsDayChart(c);
  const double expected = day ? a + moon - sun : a - moon + sun;
  EXPECT_NEAR(Dist(c.GeoLong[35], expected), 0.0, 1e-9);
  EXPECT_EQ(c.GeoLong[4], Undefined);  // not forced

  UpdateSettings([](Settings& s) { s.FortuneNightFlag = 0; });
  CalcChart(c, 0, Undefined);
  // With the flag at 0 the day formula is expected without asking for day or night. The Ascendant,
  // Moon and Sun of the first run still serve, since the flag does not move them.
  EXPECT_NEAR(Dist(c.GeoLong[35], a + moon - sun), 0.0, 1e-9);
  UpdateSettings([](Settings& s) { s.FortuneNightFlag = 2; });
  CalcChart(c, 0, Undefined);
  // With the flag at 2 there is no point at all, and the value from the run before must not remain
  // in the table.
  EXPECT_EQ(c.GeoLong[35], Undefined);
}

TEST_F(ChartTest, NightFormulaWhenTheSunIsBelowTheHorizon) {
  // Moscow, 2 a.m. local time: the Sun in houses 1..6.
  ChartRecord c = Moment(2010, 1, 10, 2.0, 3.0, 55.45, 37.35);
  c.Mask[35] = 1;
  c.Mask[36] = 1;
  ASSERT_TRUE(CalcChart(c, 0, Undefined));
  const int house = HouseOfLongitude(c, c.GeoLong[0]);
  // HouseOfLongitude gives 0 for a chart without cusps, so the lower bound also proves that the
  // houses were found.
  ASSERT_GE(house, 1);
  ASSERT_LE(house, 6);
  const double a = c.GeoLong[18];
  // At night the two bodies change signs: Ascendant - Moon + Sun here, Ascendant - Mars + Saturn
  // below.
  EXPECT_NEAR(Dist(c.GeoLong[35], a - c.GeoLong[1] + c.GeoLong[0]), 0.0, 1e-9);
  EXPECT_NEAR(Dist(c.GeoLong[36], a - c.GeoLong[4] + c.GeoLong[6]), 0.0, 1e-9);
}

// Builds the string byte by byte because object 0 is a zero byte, at which a string made from a
// plain literal would end.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

TEST_F(ChartTest, FormulaForcesWhatItNamesAndThePartsForceTheirInputs) {
  // A formula naming the Cross of Fate: Mars and Saturn come along, so the
  // Cross is not the bare Ascendant.
  SetFormulaString(Bytes({36, 250, 9}));
  ChartRecord c = Moscow();
  // Just the formula point is wanted. It needs object 36, which in turn needs 4, 6 and 18, so the
  // forcing has to follow the chain to its end.
  c.Mask[34] = 1;
  ASSERT_TRUE(CalcChart(c, 0, Undefined));
  ASSERT_NE(c.GeoLong[4], Undefined);
  ASSERT_NE(c.GeoLong[6], Undefined);
  ASSERT_NE(c.GeoLong[9], Undefined);
  const double a = c.GeoLong[18];
  const double cross = IsDayChart(c) ? a + c.GeoLong[4] - c.GeoLong[6] : a - c.GeoLong[4] + c.GeoLong[6];
  EXPECT_NEAR(Dist(c.GeoLong[36], cross), 0.0, 1e-9);
  EXPECT_GT(Dist(c.GeoLong[36], a), 1e-3);
  // Byte 250 between two object numbers adds them: object 36 plus object 9.
  EXPECT_NEAR(Dist(c.GeoLong[34], c.GeoLong[36] + c.GeoLong[9]), 0.0, 1e-9);
  ObjectMask only34{};
  only34[34] = 1;
  EXPECT_EQ(c.Mask, only34);

  // An object byte outside 0..39 or a damaged section: no formula point.
  for (const std::string& bad : {Bytes({0, 250, 45}), Bytes({0, 254, 250, 'x', 254}),
                                 Bytes({0, 250, 200}), Bytes({0, 253, 250, '1'})}) {
    SetFormulaString(bad);
    CalcChart(c, 0, Undefined);
    // The record still held a point from the first formula, so Undefined also shows that the entry
    // is cleared on each run.
    EXPECT_EQ(c.GeoLong[34], Undefined);
  }
  // A formula naming an object that is never computed.
  SetFormulaString(Bytes({0, 250, 11}));
  CalcChart(c, 0, Undefined);
  EXPECT_EQ(c.GeoLong[34], Undefined);
}

TEST_F(ChartTest, QuadrantSystemsKeptNearThePoleEndWithoutAHang) {
  // With the high-latitude rule off, Placidus still finds its cusps there;
  // Koch's cusps without the MC's ascensional difference are Undefined, the
  // Ascendant remains, and a chart without all cusps counts as a night chart
  // for the parts.
  UpdateSettings([](Settings& s) { s.PolarHouseMode = 2; });
  // Counts the Koch charts with missing cusps; the check at the end makes sure that the
  // night-formula branch was really reached.
  int charts = 0;
  for (int system : {HousePlacidus, HouseKoch}) {
    UpdateSettings([system](Settings& s) { s.HouseSystem = static_cast<std::uint8_t>(system); });
    for (int hour = 0; hour < 24; ++hour) {
      ChartRecord c = Moment(2000, 12, 1, hour, 0.0, 85.0, 0.0);
      c.Mask[35] = 1;
      for (int i = 18; i <= 29; ++i) c.Mask[i] = 1;
      ASSERT_TRUE(CalcChart(c, 0, Undefined));
      ASSERT_NE(c.GeoLong[18], Undefined);
      if (system == HousePlacidus) {
        EXPECT_TRUE(CuspsDefined(c)) << hour;
        continue;
      }
      if (CuspsDefined(c)) continue;
      ++charts;
      EXPECT_FALSE(IsDayChart(c));
      // Without all cusps no house can be found for the Sun, and the expected sum is the night one
      // at any hour.
      EXPECT_NEAR(Dist(c.GeoLong[35], c.GeoLong[18] - c.GeoLong[1] + c.GeoLong[0]), 0.0, 1e-9);
    }
  }
  EXPECT_GT(charts, 0);
}

TEST_F(ChartTest, VertexIsTheWesternIntersectionAndContinuousAcrossTheEquator) {
  const double eps = 23.44;
  for (double ramc = 0.0; ramc < 360.0; ramc += 10.0) {
    for (double lat : {-60.0, -23.0, -10.0, -0.05, 0.0, 0.05, 0.2, 10.0, 23.0, 45.0, 70.0}) {
      const double v = VertexLongitude(ramc, eps, lat);
      // The hour angle is the sidereal angle minus the right ascension. Values from 0 to 180 lie
      // west of the meridian, so a result there rules out the eastern intersection.
      const double ha = ModReal(360, ramc - EclipticPointRA(v, eps));
      EXPECT_TRUE(ha > 0.0 && ha <= 180.0) << ramc << " " << lat;
    }
    // Near the equator the Vertex moves smoothly toward the western equinox.
    if (ramc != 0.0 && ramc != 180.0) {
      EXPECT_LT(Dist(VertexLongitude(ramc, eps, 0.05), VertexLongitude(ramc, eps, 0.2)), 1.0) << ramc;
      EXPECT_LT(Dist(VertexLongitude(ramc, eps, 0.05), VertexLongitude(ramc, eps, 0.0)), 1.0) << ramc;
      EXPECT_LT(Dist(VertexLongitude(ramc, eps, -0.05), VertexLongitude(ramc, eps, 0.0)), 1.0) << ramc;
    }
    // The East Point is the Ascendant of the equator.
    const double r = 3.14159265358979323846 / 180.0;
    const double a = (ramc + 90.0) * r;
    // This is the Ascendant formula with the latitude term gone, as tan 0 = 0. Example: ramc 0
    // gives a = 90 degrees, and atan2(1, 0) is 90.
    const double ep = std::atan2(std::sin(a), std::cos(eps * r) * std::cos(a)) / r;
    EXPECT_NEAR(Dist(EastPointLongitude(ramc, eps), ep), 0.0, 1e-9);
  }
}

TEST_F(ChartTest, HelioCuspsSiderealAndDraconicTables) {
  ChartRecord c = Moment(2021, 4, 1, 12.0, 0.0, 51.3, 0.0);  // the Sun early in Aries
  c.Mask[0] = 1;
  for (int i = 18; i <= 29; ++i) c.Mask[i] = 1;
  UpdateSettings([](Settings& s) { s.CuspHelioMode = 1; });
  ASSERT_TRUE(CalcChart(c, 0, c.T));
  // In this mode the heliocentric cusps are counted in steps of 30 from cusp 1: (27 - 18) * 30 =
  // 270.
  EXPECT_DOUBLE_EQ(c.Helio[27], 270.0);
  EXPECT_DOUBLE_EQ(c.Helio[18], 0.0);
  // The Sun's longitude is smaller than the ayanamsa on this date, so the plain subtraction goes
  // below zero.
  EXPECT_LT(c.Sidereal[0], 0.0);  // not reduced
  EXPECT_NEAR(c.GeoLong[0] - c.Sidereal[0], Ayanamsa(c.T, 1), 1e-12);
  EXPECT_DOUBLE_EQ(c.Draconic[30], 0.0);
  UpdateSettings([](Settings& s) { s.CuspHelioMode = 2; });
  ASSERT_TRUE(CalcChart(c, 0, Undefined));
  for (int i = 18; i <= 29; ++i) EXPECT_DOUBLE_EQ(c.Helio[i], c.GeoLong[i]);
  // With Undefined as the last argument no ayanamsa is taken off, and both tables are equal.
  EXPECT_EQ(c.Sidereal, c.GeoLong);
  UpdateSettings([](Settings& s) { s.CuspHelioMode = 0; });
  ASSERT_TRUE(CalcChart(c, 0, Undefined));
  EXPECT_EQ(c.Helio[27], Undefined);
}

TEST_F(ChartTest, SpeedsAndTheTablesFortySecondsLater) {
  ChartRecord c = Moscow();
  for (int i = 0; i <= 9; ++i) c.Mask[i] = 1;
  // One planet is left out to show that speeds are given for wanted objects and not for the whole
  // table.
  c.Mask[5] = 0;
  ASSERT_TRUE(CalcChartEx(c, 0, 1, Undefined));
  // The positions for the speeds belong to a slightly later moment; T must still be that of the
  // chart afterwards.
  EXPECT_DOUBLE_EQ(c.T, MomentToCenturies(c.Moment));
  EXPECT_GT(c.DailyMotion[1], 11.0);
  EXPECT_LT(c.DailyMotion[1], 16.0);
  EXPECT_NEAR(c.DailyMotion[0], 1.0, 0.05);
  EXPECT_EQ(c.DailyMotion[5], Undefined);
  EXPECT_NE(c.GeoLongLater[1], Undefined);
  // The daily motion is the small difference scaled up to a day. A Moon moving 13 degrees a day
  // covers 13 * 40 / 86400, about 0.006 degree, in forty seconds.
  EXPECT_NEAR(AngleDifference(c.GeoLong[1], c.GeoLongLater[1]), c.DailyMotion[1] * SpeedStep / OneDay,
              1e-12);
  EXPECT_NE(c.DeclLater[0], Undefined);
  EXPECT_NE(c.DraconicLater[0], Undefined);

  // Mode 1: T stays, the moment is written for it.
  ChartRecord d = Moscow();
  // A quarter of a day moves 15:27:30 to 21:27:30, still on the 14th, which the written moment
  // must show in the chart's own zone.
  d.T = MomentToCenturies(d.Moment) + OneDay / 4.0;
  const double t = d.T;
  d.Mask[1] = 1;
  ASSERT_TRUE(CalcChartEx(d, 1, 1, Undefined));
  EXPECT_DOUBLE_EQ(d.T, t);
  EXPECT_EQ(d.Moment.IDay, 14);
  EXPECT_NEAR(SexagesimalToDecimal(d.Moment.DHNatal), 15.0 + 27.5 / 60.0 + 6.0, 1e-3);
  EXPECT_DOUBLE_EQ(d.Moment.DGreen, 3.0);
}

TEST_F(ChartTest, UnboundLibraryChangesNothing) {
  ChartRecord a = Moscow();
  a.Mask.fill(1);
  // The copy is made before either chart is computed, so both runs start from the same input and
  // the tables can be compared exactly.
  ChartRecord b = a;
  CalcChart(a, 0, Undefined);
  UpdateSettings([](Settings& s) { s.LibraryMode = 2; });
  CalcChart(b, 0, Undefined);
  EXPECT_EQ(a.GeoLong, b.GeoLong);
  EXPECT_EQ(a.Decl, b.Decl);
}

// The chooser is a plain function pointer and can hand its findings to the test just through
// globals. Both start with the value the test does not expect, so a chooser that is never called
// makes it fail.
bool ReentryResult = true;
bool BusyInside = false;
int ReenterFromChooser(int) {
  BusyInside = ChartBusy();
  ChartRecord other = Moscow();
  ReentryResult = CalcChart(other, 0, Undefined);
  return HouseOneDayEastPoints;
}

TEST_F(ChartTest, BusyFlagRefusesReentryAndIsClearedAfterwards) {
  UpdateSettings([](Settings& s) { s.PolarHouseMode = 0; });
  SetHighLatitudeChooser(&ReenterFromChooser);
  // Latitude 70 is above the limit of the high-latitude rule, and mode 0 asks, so the chooser runs
  // in the middle of this computation.
  ChartRecord c = Moment(2000, 1, 1, 12.0, 0.0, 70.0, 20.0);
  c.Mask[18] = 1;
  EXPECT_FALSE(ChartBusy());
  ASSERT_TRUE(CalcChart(c, 0, Undefined));
  EXPECT_TRUE(BusyInside);
  EXPECT_FALSE(ReentryResult);
  EXPECT_FALSE(ChartBusy());
  // The answer is stored as the program-wide house system, not just used for this chart.
  EXPECT_EQ(CurrentSettings()->HouseSystem, HouseOneDayEastPoints);
  // The computation goes on normally afterwards.
  SetHighLatitudeChooser(nullptr);
  ChartRecord d = Moscow();
  EXPECT_TRUE(CalcChart(d, 0, Undefined));
  // Mode 2 is neither of the two modes, and the call reports failure.
  EXPECT_FALSE(CalcChart(d, 2, Undefined));
}

int Questions = 0;
int CountingChooser(int) {
  ++Questions;
  return HouseEqualMC;
}

TEST_F(ChartTest, HighLatitudeQuestionIsAskedOncePerChartWithSpeeds) {
  UpdateSettings([](Settings& s) { s.PolarHouseMode = 0; });
  SetHighLatitudeChooser(&CountingChooser);
  Questions = 0;
  ChartRecord c = Moment(2000, 1, 1, 12.0, 0.0, 69.3, 18.57);
  c.Mask[27] = 1;
  ASSERT_TRUE(CalcChartEx(c, 0, 1, Undefined));
  // Speeds need positions at a second moment as well, yet the user is to be asked a single time.
  EXPECT_EQ(Questions, 1);
  EXPECT_EQ(CurrentSettings()->HouseSystem, HouseEqualMC);
}

TEST_F(ChartTest, TwoThreadsComputeTwoChartsAtOnce) {
  ChartRecord a = Moscow();
  ChartRecord b = Moment(1955, 2, 24, 19.15, -8.0, 37.46, -122.25);
  a.Mask.fill(1);
  b.Mask.fill(1);
  ChartRecord ea = a, eb = b;
  // The reference results are computed one after the other before any thread starts.
  CalcChartEx(ea, 0, 1, Undefined);
  CalcChartEx(eb, 0, 1, Undefined);
  auto run = [](ChartRecord base, int times) {
    for (int i = 0; i < times; ++i) {
      ChartRecord c = base;
      CalcChartEx(c, 0, 1, Undefined);
      // Each round starts from the record the last one filled, so old table contents must not
      // influence a new result.
      base = c;
    }
    return base;
  };
  // The launch policy forces a thread of its own; with the default one the work might be put off
  // until get and run in sequence.
  auto fa = std::async(std::launch::async, run, a, 20);
  auto fb = std::async(std::launch::async, run, b, 20);
  const ChartRecord ra = fa.get(), rb = fb.get();
  EXPECT_EQ(ra.GeoLong, ea.GeoLong);
  EXPECT_EQ(rb.GeoLong, eb.GeoLong);
  EXPECT_EQ(ra.DailyMotion, ea.DailyMotion);
  EXPECT_EQ(rb.Decl, eb.Decl);
  EXPECT_FALSE(ChartBusy());
}

TEST_F(ChartTest, NoInputHangsTheComputation) {
  const auto start = std::chrono::steady_clock::now();
  UpdateSettings([](Settings& s) { s.PolarHouseMode = 2; });
  for (int system = 0; system <= 10; ++system) {
    UpdateSettings([system](Settings& s) { s.HouseSystem = static_cast<std::uint8_t>(system); });
    // 89.5959 is 89 degrees 59 minutes 59 seconds, one second from the pole, and 90.0 is the pole
    // itself, where the tangent of the latitude grows without useful bound.
    for (double lat : {89.5959, -89.3, 80.0, 90.0}) {
      for (int hour = 0; hour < 24; hour += 3) {
        ChartRecord c = Moment(1960, 3, 3, hour, 0.0, lat, 10.0);
        c.Mask.fill(1);
        ASSERT_TRUE(CalcChart(c, 0, Undefined));
      }
    }
  }
  // Moments that are not numbers leave the tables Undefined.
  for (double t : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
    ChartRecord c = Moscow();
    c.Mask.fill(1);
    c.T = t;
    // Mode 1 is needed here: mode 0 would replace T by the value derived from the valid moment.
    // The call still returns true, and the tables carry the lack of a result.
    ASSERT_TRUE(CalcChart(c, 1, Undefined));
    for (double x : c.GeoLong) EXPECT_EQ(x, Undefined);
  }
  ChartRecord c = Moscow();
  c.Mask.fill(1);
  c.Moment.DLatitude = std::nan("");
  ASSERT_TRUE(CalcChart(c, 0, Undefined));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(ChartTest, ModeOneStoresAValidDateBeforeJulianDayZero) {
  // T = -66.123 (JD -122.575) is 31 August 4714 BC, 22:12 UT; in the zone of +3 hours it is
  // 1 September, 01:12.
  ChartRecord c = Moscow();
  // T counts centuries of 36525 days from JD 2415020: 2415020 - 66.123 * 36525 = -122.575.
  c.T = -66.123;
  ASSERT_TRUE(CalcChart(c, 1, Undefined));
  EXPECT_EQ(c.Moment.IYear, -4714);
  EXPECT_EQ(c.Moment.IMonth, 9);
  EXPECT_EQ(c.Moment.IDay, 1);
  // 22:12 plus three hours is 25:12, that is 1:12 of the next day, written 1.12. The last check
  // converts the stored moment back to the same T.
  EXPECT_NEAR(c.Moment.DHNatal, 1.12, 1e-9);
  EXPECT_NEAR(MomentToCenturies(c.Moment), -66.123, 1e-9);
}

TEST_F(ChartTest, SingleObjectPositionsMatchAFullChartAndLeaveTheSlotsAlone) {
  ChartRecord c = Moscow();
  c.Mask.fill(1);
  ASSERT_TRUE(CalcChart(c, 0, c.T));
  const double lon = SexagesimalToDecimal(37.35), lat = SexagesimalToDecimal(55.45);
  // Marks in a shared chart slot: the single-object functions must not use it for their own work,
  // so both values are checked again at the end.
  ChartSlot(5).AstName = "Bounds";
  ChartSlot(5).T = 0.5;
  for (int object : {0, 1, 4, 9, 18, 27, 30, 35, 38, 39}) {
    EXPECT_NEAR(Dist(ObjectLongitudeAt(object, c.T, lon, lat), c.GeoLong[object]), 0.0, 1e-6) << object;
  }
  EXPECT_NEAR(ObjectSiderealLongitudeAt(0, c.T, lon, lat), c.Sidereal[0], 1e-9);
  // 40 is past the last object, and 12 is one of those without a computation; both give Undefined.
  EXPECT_EQ(ObjectLongitudeAt(40, c.T, lon, lat), Undefined);
  EXPECT_EQ(ObjectLongitudeAt(12, c.T, lon, lat), Undefined);
  EXPECT_EQ(ChartSlot(5).AstName, "Bounds");
  EXPECT_EQ(ChartSlot(5).T, 0.5);
}

// With the topocentric correction on, as the program always runs: the Part of Fortune, the
// Cross of Fate and the Solar houses read the Sun whether or not it is wanted, and a single
// object gives exactly what a full chart holds.
TEST_F(ChartTest, SingleObjectPositionsMatchAFullChartWithTheTopocentricCorrection) {
  struct Case {
    int system;
    std::uint8_t nightRule;
  };
  for (const Case k : {Case{HouseTopocentric, 0}, Case{HouseTopocentric, 1}, Case{HouseSolar, 1}}) {
    UpdateSettings([k](Settings& s) {
      s.TopocentricFlag = 1;
      s.HouseSystem = static_cast<std::uint8_t>(k.system);
      s.FortuneNightFlag = k.nightRule;
    });
    // Places east and west of Greenwich, and a Sun just past 0 Aries, where longitudes jump from
    // 360 to 0.
    for (ChartRecord c : {Moscow(), Moment(1955, 2, 24, 19.15, -8.0, 37.46, -122.25),
                          Moment(2024, 3, 20, 6.30, 1.0, 48.51, 2.21)}) {
      c.Mask.fill(1);
      ASSERT_TRUE(CalcChart(c, 0, Undefined));
      const double lon = MomentLongitude(c.Moment), lat = MomentLatitude(c.Moment);
      // Compared with == and not within a tolerance: both ways have to do the same arithmetic on
      // the same decimal place, which is why it is taken from MomentLongitude and MomentLatitude.
      EXPECT_EQ(ObjectLongitudeAt(35, c.T, lon, lat), c.GeoLong[35]) << k.system;
      EXPECT_EQ(ObjectLongitudeAt(36, c.T, lon, lat), c.GeoLong[36]) << k.system;
      // In the Solar system the cusps depend on the Sun, so asking for a lone cusp must bring in
      // the same corrected Sun as the full chart.
      for (int cusp = 18; cusp <= 29; ++cusp) {
        EXPECT_EQ(ObjectLongitudeAt(cusp, c.T, lon, lat), c.GeoLong[cusp]) << k.system << " " << cusp;
      }
    }
  }
}

}  // namespace
}  // namespace orva
