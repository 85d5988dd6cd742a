#include <gtest/gtest.h>

#include <cmath>

#include "core/chart.h"
#include "core/lunations.h"
#include "core/settings.h"
#include "core/swehook.h"
#include "core/timescale.h"

namespace orva {
namespace {

class LunationsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettings(); }
  void TearDown() override { ResetSettings(); }
};

// The refined new moon nearest to T.
double NewMoonNear(double T) {
  double best = 1e10;
  for (int n = -2; n <= 1; ++n) {
    const double t = RefineConjunctionTime(MeanNewMoonTime(n, T));
    if (std::abs(t - T) < std::abs(best - T)) best = t;
  }
  return best;
}

TEST_F(LunationsTest, RefinedNewMoonsAreConjunctions) {
  const LunationSettings s = CurrentLunationSettings();
  for (double T : {-0.5, 0.1, 0.87, 1.0, 1.24}) {
    const double t = NewMoonNear(T);
    double moment = 0.0;
    const double moonAt = PrenatalNewMoon(t, moment, s);
    EXPECT_DOUBLE_EQ(moment, t);  // exactly at a new moon: that one
    // Moon and Sun within a few arc seconds of each other there.
    ChartRecord c;
    c.T = t;
    ComputeChartObjects(c, Undefined);
    EXPECT_LT(std::abs(AngleDifference(c.GeoLong[0], c.GeoLong[1])), 0.005) << T;
    EXPECT_NEAR(moonAt, c.GeoLong[1], 1e-9);
  }
}

TEST_F(LunationsTest, PrenatalNewMoonWithItsTwoHourTolerance) {
  const double nm = NewMoonNear(1.2);
  double moment = 0.0;
  PrenatalNewMoon(nm - OneDay / 24.0, moment);  // one hour before: that one
  EXPECT_DOUBLE_EQ(moment, nm);
  PrenatalNewMoon(nm + OneDay / 24.0, moment);
  EXPECT_DOUBLE_EQ(moment, nm);
  PrenatalNewMoon(nm - 3.0 * OneDay / 24.0, moment);  // three hours before: the one before
  EXPECT_NEAR(nm - moment, 29.53 * OneDay, 0.6 * OneDay);
  PrenatalNewMoon(nm + 20.0 * OneDay, moment);
  EXPECT_DOUBLE_EQ(moment, nm);
  EXPECT_EQ(PrenatalNewMoon(std::nan("")), Undefined);
}

TEST_F(LunationsTest, EclipseTestAndSearch) {
  // 2017 August 21 18:26 UT: total solar eclipse; 2017 May 25 19:44 UT: a new
  // moon far from the nodes.
  const double eclipse = NewMoonNear(DateToCenturies(2017, 8, 21, 18.43));
  const double plain = NewMoonNear(DateToCenturies(2017, 5, 25, 19.73));
  EXPECT_TRUE(EclipsePossible(eclipse));
  EXPECT_FALSE(EclipsePossible(plain));

  for (double T = 0.80; T < 1.30; T += 0.0371) {
    const EclipsePair e = FindEclipsesAround(T);
    ASSERT_NE(e.Previous, Undefined);
    ASSERT_NE(e.Next, Undefined);
    EXPECT_LE(e.PreviousMoment, T);
    EXPECT_GT(e.NextMoment, T);
    EXPECT_LT(e.NextMoment - e.PreviousMoment, 200.0 * OneDay);
    EXPECT_TRUE(EclipsePossible(e.PreviousMoment));
    EXPECT_TRUE(EclipsePossible(e.NextMoment));
  }
  const double mid = DateToCenturies(2017, 7, 1, 0.0);
  const EclipsePair e = FindEclipsesAround(mid);
  EXPECT_NEAR(e.NextMoment, eclipse, 1e-9);

  // No moment, no eclipse: Undefined on both sides.
  const EclipsePair none = FindEclipsesAround(std::nan(""));
  EXPECT_EQ(none.Previous, Undefined);
  EXPECT_EQ(none.Next, Undefined);
  // Millennia away Delta T is hours: the mean new moons are tested in
  // Universal Time, so the search still finds its eclipses there.
  int nothing = 0;
  for (double T : {-30.0, -25.0, 25.0, 30.0}) {
    ChartRecord c;
    c.T = T;
    c.Mask[15] = c.Mask[16] = 1;
    ASSERT_TRUE(CalcChart(c, 1, Undefined));
    for (int i : {15, 16}) {
      if (c.GeoLong[i] == Undefined) {
        ++nothing;
      } else {
        EXPECT_TRUE(c.GeoLong[i] >= 0.0 && c.GeoLong[i] < 360.0);
      }
    }
  }
  EXPECT_EQ(nothing, 0);
}

TEST_F(LunationsTest, ChartPointsFromTheSearches) {
  ChartRecord c;
  c.T = DateToCenturies(2017, 7, 1, 0.0);
  c.Mask.fill(0);
  c.Mask[15] = c.Mask[16] = c.Mask[17] = 1;
  ASSERT_TRUE(CalcChart(c, 1, Undefined));
  double moment = 0.0;
  EXPECT_NEAR(c.GeoLong[17], PrenatalNewMoon(c.T, moment), 1e-9);
  const EclipsePair e = FindEclipsesAround(c.T);
  EXPECT_NEAR(c.GeoLong[15], e.Previous, 1e-9);
  EXPECT_NEAR(c.GeoLong[16], e.Next, 1e-9);
  // The Moon at the August eclipse stands near 28 Leo.
  EXPECT_NEAR(c.GeoLong[16], 148.6, 0.5);
}

// Moon and Sun at t: their elongation and the Moon's distance from the ecliptic less the Sun's.
struct Conjunction {
  double elongation, latitude;
};
Conjunction At(double t) {
  const LunationSettings s = CurrentLunationSettings();
  SunApparent sun;
  SunApparentPosition(t, s, sun);
  MoonApparent moon;
  MoonApparentPosition(t, s, moon);
  return {AngleDifference(sun.Longitude, moon.Longitude), moon.Latitude - sun.Latitude};
}

// The new moons and eclipses of the searches from 4000 BC to AD 8000, far beyond the years a
// chart takes: the prenatal new moon is the last one at or before the moment, and no new moon
// with the Moon well inside the eclipse limit lies between the previous and the next eclipse
// point. The lunation count of the searches once drifted by half a lunation in 2000 years, and
// far from 1900 their windows no longer held the moment.
TEST_F(LunationsTest, SearchesHoldAtEveryDate) {
  const double month = 29.530589 * OneDay;
  int checked = 0;
  for (double year = -4000.0; year <= 8000.0; year += 23.7) {
    const double T = (year - 1900.0) / 100.0 + 0.0123;
    double moment = 0.0;
    PrenatalNewMoon(T, moment);
    EXPECT_LE(moment, T + 2.0 * OneDay / 24.0) << year;
    EXPECT_LT(std::abs(At(moment).elongation), 0.01) << year;
    EXPECT_GT(RefineConjunctionTime(moment + month), T) << year << ": a later new moon before the moment";

    const EclipsePair e = FindEclipsesAround(T);
    ASSERT_NE(e.Previous, Undefined) << year;
    ASSERT_NE(e.Next, Undefined) << year;
    EXPECT_LE(e.PreviousMoment, T) << year;
    EXPECT_GT(e.NextMoment, T) << year;
    // The search screens the new moons at their mean moments: at the true one the Moon may
    // stand a little beyond the limit.
    EXPECT_LT(std::abs(At(e.PreviousMoment).latitude), 1.7) << year;
    EXPECT_LT(std::abs(At(e.NextMoment).latitude), 1.7) << year;
    for (double t = RefineConjunctionTime(e.PreviousMoment + month); t < e.NextMoment - OneDay;
         t = RefineConjunctionTime(t + month)) {
      EXPECT_GT(std::abs(At(t).latitude), 1.2) << year << ": an eclipse skipped at " << t;
    }
  ++checked;
  }
  EXPECT_GT(checked, 500);

  // 2444 BC November 24, 14:45:25 UT: the prenatal new moon is 2.4 days back, not the Moon of the
  // moment.
  ChartRecord c;
  c.Moment = {-2444, 11, 24, 14.4525, 0.0, "", 30.0, 31.0, 0.0};
  c.Mask.fill(0);
  c.Mask[1] = c.Mask[16] = c.Mask[17] = 1;
  ASSERT_TRUE(CalcChart(c, 0, Undefined));
  EXPECT_NEAR(AngleDifference(c.GeoLong[17], c.GeoLong[1]), 29.1, 0.5);
  // 2482 BC October 26, 18:00 UT: a solar eclipse some hours later is the next one.
  const double before = DateToCenturies(-2482, 10, 26, 18.0);
  const EclipsePair e = FindEclipsesAround(before);
  EXPECT_LT(e.NextMoment - before, 0.5 * OneDay);
}

TEST_F(LunationsTest, UnboundHookAndItsCalendar) {
  UnbindExternalEphemeris();
  EXPECT_FALSE(ExternalEphemerisAvailable());
  LibraryBodyValues v{};
  EXPECT_FALSE(LibraryBodyPosition(9, 1.0, v));
  std::int32_t y, m, d;
  double h;
  CenturiesToGregorianDate(0.0, y, m, d, h);
  EXPECT_EQ(y, 1899);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(d, 31);
  EXPECT_DOUBLE_EQ(h, 12.0);
  // Every date Gregorian, years as astronomers count them.
  CenturiesToGregorianDate((1721059.5 - 2415020.0) / 36525.0, y, m, d, h);  // 0000-01-01
  EXPECT_EQ(y, 0);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(d, 1);
}

// A library double for the hook's algorithm.
int Calls = 0;
void FakeSetPath(const char*) {}
double FakeJulianDay(std::int32_t, std::int32_t, std::int32_t, double, std::int32_t) { return 2451545.0; }
std::int32_t FakeCompute(double, std::int32_t, std::int32_t flags, double* r, char*) {
  ++Calls;
  if (Calls == 1) return -1;  // the main folder fails once
  r[0] = (flags & LibraryFlagHeliocentric) ? 200.0 : 100.0;
  r[1] = 1.0;
  r[2] = 0.0;  // a distance of 0 is not taken
  return 0;
}

TEST_F(LunationsTest, HookAlgorithmWithALibraryDouble) {
  ExternalEphemerisEntryPoints lib;
  lib.SetPath = &FakeSetPath;
  lib.JulianDay = &FakeJulianDay;
  lib.ComputeBody = &FakeCompute;
  LibraryBodyValues v{};
  Calls = 0;
  EXPECT_FALSE(LibraryBodyPosition(lib, "main", "", 0, 4, 1.0, v));
  Calls = 0;
  ASSERT_TRUE(LibraryBodyPosition(lib, "main", "more", 0, 4, 1.0, v));
  EXPECT_EQ(v.GeoLong, 100.0);
  EXPECT_EQ(v.GeoLat, 1.0);
  EXPECT_EQ(v.GeoDistance, Undefined);
  EXPECT_NE(v.RVur, Undefined);
  EXPECT_EQ(v.Helio, 200.0);
  EXPECT_EQ(v.HelioDistance, Undefined);
}

}  // namespace
}  // namespace orva
