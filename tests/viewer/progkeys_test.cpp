#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/aspects.h"
#include "core/conv.h"
#include "core/settings.h"
#include "core/spherical.h"
#include "core/timescale.h"
#include "core/types.h"
#include "viewer/progkeys.h"

namespace orva {
namespace {

double SunAt(double T) {
  SunApparent sun;
  SunApparentPosition(T, ApparentOptionsOf(*CurrentSettings()), sun);
  return ModReal(360, sun.Longitude);
}

// Distance of an angle from a whole number of turns.
double OffTurn(double a) { return std::fabs(AngleDifference(0.0, a)); }

// The solar return: the moment near `guess` at which the Sun is back at its longitude at birth.
double SolarReturnNear(double birthT, double guess) {
  const double target = SunAt(birthT);
  double lo = guess - 5 * OneDay, hi = guess + 5 * OneDay;
  for (int i = 0; i < 80; ++i) {
    const double mid = (lo + hi) / 2;
    if (AngleDifference(target, SunAt(mid)) < 0) lo = mid;
    else hi = mid;
  }
  return (lo + hi) / 2;
}

// A birth in Moscow: 12 June 1975, 08:40 UT.
const double BirthT = DateToCenturies(1975, 6, 12, 8 + 40 / 60.0);
constexpr double Lat = 55.75, Lon = 37.5833;

TEST(ProgressionKeys, KeyZeroIsLinear) {
  EXPECT_DOUBLE_EQ(SolveKeyedTime(0, BirthT, BirthT, Lat, Lon, Lat, Lon), BirthT);
  const double yearLater = BirthT + TropicalYear * OneDay;
  EXPECT_NEAR(SolveKeyedTime(0, BirthT, yearLater, Lat, Lon, Lat, Lon), BirthT + OneDay, 1e-15);
  const double t = BirthT + 0.3;
  EXPECT_NEAR(SolveKeyedTimeTwice(0, BirthT, t, Lat, Lon), BirthT + 0.3 / (TropicalYear * TropicalYear),
              1e-15);
}

TEST(ProgressionKeys, KeysWithoutAQuantityFallBackToLinear) {
  const double t = BirthT + 0.25;
  const double linear = SolveKeyedTime(0, BirthT, t, Lat, Lon, Lat, Lon);
  for (int key : {-1, 4, 255}) EXPECT_DOUBLE_EQ(SolveKeyedTime(key, BirthT, t, Lat, Lon, Lat, Lon), linear);
}

TEST(ProgressionKeys, AtSolarReturnsTheKeyQuantityMakesWholeTurns) {
  const double mcB = MidheavenAt(BirthT, Lon);
  const double sunB = SunAt(BirthT);
  const double hourAngleB = LongitudeToRA(mcB, BirthT) - LongitudeToRA(sunB, BirthT);
  const double pointB = KeyPointLongitude(BirthT, Lat, Lon);
  for (int years : {1, 10, 33, 60}) {
    const double ret = SolarReturnNear(BirthT, BirthT + years * TropicalYear * OneDay);
    const double linear = BirthT + (ret - BirthT) / TropicalYear;
    // Key 1: the Sun's hour angle is back at its value at birth.
    const double x1 = SolveKeyedTime(1, BirthT, ret, Lat, Lon, Lat, Lon);
    EXPECT_LT(OffTurn(SolarKeyQuantity(Lon, x1, mcB, sunB)), 0.0003) << years;
    const double hourAngle = LongitudeToRA(MidheavenAt(x1, Lon), x1) - LongitudeToRA(SunAt(x1), x1);
    EXPECT_LT(OffTurn(hourAngle - hourAngleB), 0.01) << years;
    EXPECT_LT(std::fabs(x1 - linear), OneDay) << years;
    // Key 2: the Sun is back at its diurnal position of birth.
    const double x2 = SolveKeyedTime(2, BirthT, ret, Lat, Lon, Lat, Lon);
    EXPECT_LT(OffTurn(KeyPointLongitude(x2, Lat, Lon) - pointB), 0.0003) << years;
    EXPECT_LT(std::fabs(x2 - linear), OneDay) << years;
    // Key 3: sidereal time has advanced by whole turns.
    const double x3 = SolveKeyedTime(3, BirthT, ret, Lat, Lon, Lat, Lon);
    EXPECT_LT(OffTurn(SiderealTimeKey(x3, Lon) - SiderealTimeKey(BirthT, Lon)), 0.0003) << years;
    EXPECT_LT(std::fabs(x3 - linear), OneDay) << years;
  }
}

TEST(ProgressionKeys, KeyedResultsAreFiniteEverywhere) {
  // Polar and equatorial places, births through the year: every key settles or falls back,
  // and no result is the empty-root value or far from the linear moment.
  for (double lat : {0.0, 45.0, 66.0, 80.0, 89.99, 90.0, -70.0}) {
    for (double birth : {BirthT, BirthT + 0.0025, BirthT + 0.005, BirthT + 0.0075}) {
      for (int key : {1, 2, 3}) {
        const double t = birth + 0.123456;
        const double x = SolveKeyedTime(key, birth, t, lat, Lon, lat, Lon);
        ASSERT_TRUE(std::isfinite(x)) << key << " " << lat;
        EXPECT_LT(std::fabs(x - (birth + (t - birth) / TropicalYear)), 2 * OneDay) << key << " " << lat;
        const double twice = SolveKeyedTimeTwice(key, birth, t, lat, Lon);
        ASSERT_TRUE(std::isfinite(twice));
      }
    }
  }
}

TEST(ProgressionKeys, DiurnalKeyStaysContinuousAtHighLatitudes) {
  // Beyond the polar circles the Sun's diurnal position has no quarter arcs for weeks on end;
  // the progressed moment must still move on smoothly, a little under four minutes a day of
  // life, never by the hours that separate key 2 from key 0.
  struct Case { double lat; int month; double hour; };
  for (const Case& c : {Case{78.0, 1, 8.5}, Case{78.0, 6, 14.0}, Case{-70.0, 6, 2.0},
                        Case{-70.0, 11, 20.0}}) {
    const double birth = DateToCenturies(1990, c.month, 10, c.hour);
    constexpr int Step = 2;  // days of life between samples
    double previous = SolveKeyedTime(2, birth, birth, c.lat, Lon, c.lat, Lon);
    double largest = 0, smallest = 1e9;
    for (int day = Step; day <= 20 * 365; day += Step) {
      const double t = birth + day * OneDay;
      const double x = SolveKeyedTime(2, birth, t, c.lat, Lon, c.lat, Lon);
      const double seconds = (x - previous) / OneDay * 86400.0;
      largest = std::max(largest, seconds);
      smallest = std::min(smallest, seconds);
      previous = x;
    }
    // Two days of life are 473 s of progressed time on average.
    EXPECT_LT(largest, 1200.0) << c.lat << " " << c.month;
    EXPECT_GT(smallest, -0.01) << c.lat << " " << c.month;
  }
}

// A solver kept over a run of target moments (settings read once, the reference moment's
// values kept, key 2 followed from the last sample) gives what a fresh solve gives for each
// moment: keys 1 and 3 to the bit; key 2, whose follower settles on the crossing where the
// fresh solve bisects to it, within the noise of the key quantity's own root and the
// bisection's last interval (0.1 ms of progressed time, under 40 ms of the target moment), at
// every kind of latitude, once and twice progressed; and with the Sun from an interpolated
// ephemeris within a millisecond.
TEST(ProgressionKeys, KeptSolverGivesTheFreshSolvesOfARun) {
  const double birth = DateToCenturies(1975, 6, 14, 6.5);
  const ApparentOptions opt = ApparentOptionsOf(*CurrentSettings());
  const double followed = 1e-4 * OneDay / 86400.0;
  struct Case {
    int key;
    double latitude;
    double stepMinutes;
    bool twice;
    bool jumping = false;  // target moments out of order, hours to years apart
  };
  const Case cases[] = {
      {1, 55.75, 1, false}, {3, 55.75, 1, false}, {1, 55.75, 30, true},
      {2, 55.75, 1, false}, {2, 59.95, 240, false}, {2, 68.0, 240, false},  // root, blend, quarter arcs
      {2, -40.0, 240, false}, {2, 80.0, 240, false}, {2, 0.0, 180, false}, {2, 55.75, 1, true},
      {2, 55.75, 1, false, true}, {2, 68.0, 1, false, true},
  };
  for (const Case& c : cases) {
    const double step = c.stepMinutes * OneDay / 1440.0;
    KeyedTimeSolver kept(opt);
    KeyedTimeSolver interpolated(std::make_shared<InterpolatedEphemeris>(opt), step);
    const int n = 600;
    for (int i = 0; i < n; ++i) {
      // A jumping run: 600 moments spread over 20 years by a fixed stride modulo the span.
      const double t = DateToCenturies(2026, 1, 1, 0.0) +
                       (c.jumping ? std::fmod(i * 7919.37, 20.0 * 365.0) * OneDay : i * step);
      const double lat = c.latitude, lon = 37.58;
      const double fresh = c.twice ? SolveKeyedTimeTwice(c.key, birth, t, lat, lon)
                                   : SolveKeyedTime(c.key, birth, t, lat, lon, lat, lon);
      const double a = c.twice ? kept.SolveTwice(c.key, birth, t, lat, lon) : kept.Solve(c.key, birth, t, lat, lon, lat, lon);
      const double b = c.twice ? interpolated.SolveTwice(c.key, birth, t, lat, lon)
                               : interpolated.Solve(c.key, birth, t, lat, lon, lat, lon);
      const std::string what = "key " + std::to_string(c.key) + " latitude " + std::to_string(lat) + " sample " +
                               std::to_string(i);
      if (c.key != 2) {
        ASSERT_EQ(fresh, a) << what;
      } else {
        ASSERT_LE(std::fabs(fresh - a), followed) << what;
      }
      ASSERT_LE(std::fabs(fresh - b), OneDay / 86400.0 * 1e-3) << what;
    }
  }
}

TEST(ProgressionKeys, DiurnalPositionAtTheEquator) {
  // At latitude 0 the diurnal position is 270 - H reduced to 0..360.
  const double T = BirthT;
  for (double lambda : {0.0, 45.0, 123.0, 250.0, 330.0}) {
    double alpha = 0, delta = 0;
    EclipticToRaDec(lambda, 0.0, T, alpha, delta);
    const double H = 15.0 * LocalSiderealTime(T, Lon) - alpha;
    const double p = EclipticPointForMoment(lambda, 0.0, T, 0.0, Lon);
    EXPECT_LT(OffTurn(p - (270.0 - H)), 1e-5) << lambda;
  }
}

TEST(ProgressionKeys, DiurnalPositionQuarters) {
  // A point on the equator at latitude 45: rising 0, upper culmination 270, setting 180, lower
  // culmination 90, by its hour angle.
  struct Case {
    double H, expected;
  } cases[] = {{-90, 0}, {0, 270}, {90, 180}, {180, 90}};
  for (const auto& c : cases) {
    double r1, r2, r3, r4;
    SolveEclipticPoint(r1, r2, r3, r4, 100.0 + c.H, 100.0, 0.0, 45.0);
    ASSERT_NE(r1, NoEclipticRoot) << c.H;
    EXPECT_LT(OffTurn(r1 - c.expected), 1e-6) << c.H;
  }
}

TEST(ProgressionKeys, PointOnTheHorizonStillGetsAPosition) {
  // At the equator a point on the celestial equator sets at hour angle 90 and rises at -90: the
  // equation vanishes at both ends of its range and no sub-range brackets a sign change.
  double r1, r2, r3, r4;
  SolveEclipticPoint(r1, r2, r3, r4, 90.0, 0.0, 0.0, 0.0);
  ASSERT_NE(r1, NoEclipticRoot);
  EXPECT_LT(OffTurn(r1 - 180.0), 1e-6);
  SolveEclipticPoint(r1, r2, r3, r4, 270.0, 0.0, 0.0, 0.0);
  ASSERT_NE(r1, NoEclipticRoot);
  EXPECT_LT(OffTurn(r1), 1e-6);
}

TEST(ProgressionKeys, EveryBranchSolvesTheSameCondition) {
  // With y the first root (minus 180 above the horizon): cos(H + y) = -r (1 - y / 90), y in
  // 0..180, r = tan(lat) tan(decl). Latitude 80 with declination -23 takes the Newton steps.
  const double rad = 3.14159265358979323846 / 180;
  for (double lat : {0.0, 45.0, 70.0, 80.0, -60.0}) {
    for (double delta : {-23.0, 0.5, 10.0, 23.0}) {
      for (double H = -170; H < 180; H += 20) {
        double r1, r2, r3, r4;
        SolveEclipticPoint(r1, r2, r3, r4, 200 + H, 200, delta, lat);
        ASSERT_NE(r1, NoEclipticRoot);
        const double r = std::tan(lat * rad) * std::tan(delta * rad);
        const bool above = std::cos(lat * rad) * std::cos(H * rad) * std::cos(delta * rad) +
                               std::sin(lat * rad) * std::sin(delta * rad) > 0;
        const double y = ModReal(360, r1 - (above ? 180 : 0));
        EXPECT_LE(y, 180.0 + 1e-9) << lat << " " << delta << " " << H;
        EXPECT_NEAR(std::cos((H + y) * rad), -r * (1 - y / 90), 1e-7) << lat << " " << delta << " " << H;
      }
    }
  }
}

}  // namespace
}  // namespace orva
