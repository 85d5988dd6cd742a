#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/aspects.h"
#include "core/chart.h"
#include "core/chartrecord.h"
#include "core/conv.h"
#include "core/objectpos.h"
#include "core/settings.h"
#include "core/spherical.h"
#include "core/timescale.h"
#include "core/types.h"
#include "viewer/progkeys.h"
#include "viewer/sampling.h"
#include "viewer/techniques.h"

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

// The progressed moment of key 2 moves on with the target moment for every birth at every
// latitude: never back, and never by the day between one turn of the key quantity and the
// next. Day by day over 20 years, as a calculation's samples come (a kept solver on the
// interpolated Sun, a run every 32 samples); first the birth in a polar night whose progressed Moon went back into the sign
// it had left, twice a year: 21.12.1990 12:00 zone +1 at 78 08'N 15 23'E. Then births at local
// noon and midnight at the solstices, where the Sun stays up or down all day beyond the polar
// circles, and around rising and setting at the equinoxes, from the equator to 89 degrees.
TEST(ProgressionKeys, DiurnalProgressedMomentNeverGoesBack) {
  ResetSettings();
  const ApparentOptions opt = ApparentOptionsOf(*CurrentSettings());
  struct Case {
    double latitude, longitude;
    int month, day;
    double hourUT;
    int years, stepDays;
  };
  std::vector<Case> cases = {{78 + 8 / 60.0, 15 + 23 / 60.0, 12, 21, 11.0, 20, 1}};
  for (double lat : {0.0, 30.0, 54.0, 58.0, 61.0, 63.0, 64.5, 65.5, 66.5, 67.5, 69.0, 71.0, 74.0, 78.0, 82.0, 86.0,
                     89.0}) {
    for (double sign : {1.0, -1.0}) {
      for (const auto& [month, day, hour] : {std::tuple{12, 21, 12.0}, {6, 21, 0.0}, {6, 21, 12.0}, {12, 21, 0.0},
                                             {3, 20, 6.3}, {9, 23, 17.7}}) {
        cases.push_back({sign * lat, 0.0, month, day, hour, 4, 2});
      }
    }
  }
  for (const Case& c : cases) {
    const double birth = DateToCenturies(1990, c.month, c.day, c.hourUT);
    const double start = DateToCenturies(2026, 1, 1, 0.0);
    KeyedTimeSolver solver(std::make_shared<InterpolatedEphemeris>(opt), c.stepDays * OneDay);
    double previous = 0, back = 0, largest = 0;
    const int n = c.years * 365 / c.stepDays;
    for (int i = 0; i < n; ++i) {
      if (i % 32 == 0) solver.StartRun();
      const double x = solver.Solve(2, birth, start + i * c.stepDays * OneDay, c.latitude, c.longitude, c.latitude,
                                    c.longitude);
      if (i > 0) {
        const double seconds = (x - previous) / OneDay * 86400.0;
        back = std::min(back, seconds);
        largest = std::max(largest, seconds);
      }
      previous = x;
    }
    const std::string what = "latitude " + std::to_string(c.latitude) + " birth " + std::to_string(c.month) + "/" +
                             std::to_string(c.hourUT);
    // The follower and the bisection agree to well under a millisecond.
    EXPECT_GT(back, -1e-3) << what;
    // A day of life is about 236 s of progressed time; where the Sun's position hardly moves for
    // hours (near the poles), many times that, but far from a day.
    EXPECT_LT(largest, c.stepDays * 3.0 * 3600.0) << what;
  }
}

// The progressed moment that the root of the diurnal-position equation gives for target moment
// t: where g - P(x) reaches the solar arc, P the root (EclipticPointForMoment) at x and g at
// birth; the crossing nearest the linear moment, bisected. NaN where no crossing is found.
double RootProgressedMoment(double birth, double t, double lat, double lon) {
  const double g = EclipticPointForMoment(SunAt(birth), 0.0, birth, lat, lon);
  const double arc = ModReal(360, SunAt(t) - SunAt(birth));
  auto lead = [&](double x) {
    return AngleDifference(arc, ModReal(360, g - EclipticPointForMoment(SunAt(x), 0.0, x, lat, lon)));
  };
  const double linear = birth + (t - birth) / TropicalYear, cell = OneDay / 96;
  for (int i = 0; i < 48; ++i) {
    for (double lo : {linear + i * cell, linear - (i + 1) * cell}) {
      double a = lo, b = lo + cell;
      const double la = lead(a), lb = lead(b);
      if (!(la < 0 && lb >= 0 && lb - la < 90)) continue;
      for (int k = 0; k < 50; ++k) (lead(0.5 * (a + b)) < 0 ? a : b) = 0.5 * (a + b);
      return 0.5 * (a + b);
    }
  }
  return std::nan("");
}

// Key 2 far north as the root of its equation gives it: every culmination of 2026..2044 for the
// births 10.05.2021 14:00 zone +2 at 65 01'N 25 28'E and at 60 00'N, sampled every 12 hours,
// stands within 30" of the exact aspect at the root's progressed moment (within 15" here; where
// the progressed moment crosses rising or setting, the samples' straight lines cut the corner).
// For the first birth the progressed Moon sextile natal Uranus then comes on 18.12.2026 at 04:55
// UT, not on 21.12.2026 at 22:37 (the blend of the root with quarter arcs moved 54 culminations
// of 66 by up to 11 days).
TEST(ProgressionKeys, DiurnalKeyCulminationsFarNorthFollowTheEquationsRoot) {
  ResetSettings();
  UpdateSettings([](Settings& s) {
    s.TopocentricFlag = 1;
    s.PolarHouseMode = 1;
  });
  TScanList shipped;
  ASSERT_TRUE(shipped.LoadFromFile(std::string(ORVA_DATA_DIR) + "/OrvaS.scn"));
  const TScan* key2 = nullptr;
  for (int i = 0; i < shipped.Count(); ++i)
    if (shipped.Items(i).Params.TimeConvName == "ANALITIC_PROGRESSION" && shipped.Items(i).Params.AdditionalI == 2)
      key2 = &shipped.Items(i);
  ASSERT_NE(key2, nullptr);
  for (double packedLatitude : {65.01, 60.0}) {
    ChartRecord natal;
    natal.Moment.IYear = 2021;
    natal.Moment.IMonth = 5;
    natal.Moment.IDay = 10;
    natal.Moment.DHNatal = 14.0;
    natal.Moment.DGreen = 2.0;
    natal.Moment.DLatitude = packedLatitude;
    natal.Moment.DLongitude = 25.28;
    natal.Mask.fill(0);
    for (int o = 0; o <= 9; ++o) natal.Mask[static_cast<std::size_t>(o)] = 1;
    CalcChart(natal, 0, Undefined);
    MomentRecord from = natal.Moment, to = natal.Moment;
    from.IYear = 2026;
    to.IYear = 2045;
    from.IMonth = to.IMonth = from.IDay = to.IDay = 1;
    from.DHNatal = to.DHNatal = 0.0;
    SamplingGrid grid;
    std::string error;
    ASSERT_TRUE(MakeSamplingGrid(MomentToCenturies(from), MomentToCenturies(to), TimeStepIndexOf("12h"), grid, error))
        << error;
    LineList lines;
    ASSERT_TRUE(CalculateHistory({TechniqueJob{LineSetupOf(*key2), TechniqueFactory(*key2, natal, from, grid.step)}},
                                 NatalPointsOf(natal), grid, ProgramAspectMeasure(), nullptr, lines));
    const double lat = MomentLatitude(natal.Moment), lon = MomentLongitude(natal.Moment);
    const double birth = MomentToCenturies(natal.Moment);
    int culminations = 0;
    double moonSextileUranus = 0;
    for (const auto& line : lines) {
      for (const auto& e : line->Events()) {
        if (e.kind != EventKind::ekCulmination) continue;
        ++culminations;
        const auto& p = e.params;
        if (p.movingObject == 1 && p.natalObject == 7 && p.aspect == 2 && moonSextileUranus == 0)
          moonSextileUranus = e.T;
        const double x = RootProgressedMoment(birth, e.T, lat, lon);
        ASSERT_FALSE(std::isnan(x)) << e.T;
        const double moved = ObjectLongitudeAt(p.movingObject, x, lon, lat);
        const double off = ProgramAspectMeasure().SignedDistance(
            p.aspect, moved, natal.GeoLong[static_cast<std::size_t>(p.natalObject)]);
        EXPECT_LT(std::fabs(off) * 3600.0, 30.0)
            << packedLatitude << ": object " << p.movingObject << " aspect " << p.aspect << " natal "
            << p.natalObject << " at T " << e.T;
      }
    }
    EXPECT_GT(culminations, 50) << packedLatitude;
    if (packedLatitude == 65.01) {
      EXPECT_NEAR(moonSextileUranus, DateToCenturies(2026, 12, 18, 4 + 55 / 60.0), OneDay / 24);
    }
  }
  ResetSettings();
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
      {2, 55.75, 1, false}, {2, 59.95, 240, false}, {2, 68.0, 240, false},  // the root, and bridged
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

// The Sun's diurnal position for key 2 is the root of its equation (EclipticPointForMoment),
// bit for bit, wherever that root follows the Sun through its day: at any hour while
// |tan(lat) tan(decl)| stays within 0.8436 (up to latitude 62.8 all year round), and beyond
// that away from the hours where the root jumps: near rising and setting, and where the Sun
// does not set or rise, around the culmination nearest the horizon.
TEST(ProgressionKeys, DiurnalPositionIsTheEquationsRootWhereverThatRootFollowsTheSun) {
  ResetSettings();
  struct Case {
    double latitude;
    int month;
    std::vector<double> localHours;
  };
  std::vector<double> everyHour;
  for (int h = 0; h < 24; ++h) everyHour.push_back(h + 0.25);
  const Case cases[] = {
      {55.0, 6, everyHour}, {60.0, 6, everyHour}, {60.0, 12, everyHour}, {-62.5, 12, everyHour},
      {62.5, 3, everyHour}, {65.0, 6, {6, 9, 12, 15, 18, 21}}, {65.0, 12, {0, 3, 6, 9, 12, 15, 18, 21}},
      {70.0, 6, {6, 9, 12, 15, 18}}, {70.0, 12, {0, 3, 21}}, {-80.0, 12, {9, 12, 15}}, {85.0, 12, {22, 0, 2}},
  };
  for (const Case& c : cases) {
    for (double hour : c.localHours) {
      const double lon = 30.0;
      const double T = DateToCenturies(2024, c.month, 20, hour - lon / 15.0);
      const double root = EclipticPointForMoment(SunAt(T), 0.0, T, c.latitude, lon);
      EXPECT_EQ(KeyPointLongitude(T, c.latitude, lon), root) << c.latitude << " " << c.month << " " << hour;
    }
  }
}

// Where the root jumps, the position passes over from the root's last position that follows
// the Sun to its next one: through every day, at every latitude, it falls through the whole
// turn, never rises, and falls by no more than a tenth of a turn in a minute (the root's jumps
// are of up to half a turn).
TEST(ProgressionKeys, DiurnalPositionFallsSteadilyThroughEveryDay) {
  ResetSettings();
  const double lon = 0.0;
  for (double lat : {0.0, 45.0, 62.0, 63.5, 64.5, 65.5, 66.0, 66.5, 67.0, 68.0, 70.0, 75.0, 80.0, 85.0, 89.0}) {
    for (double sign : {1.0, -1.0}) {
      for (int day : {0, 30, 45, 60, 75, 90, 150, 172, 180, 355}) {
        const double dayStart = DateToCenturies(2024, 1, 1, 0.0) + day * OneDay;
        double previous = KeyPointLongitude(dayStart, sign * lat, lon);
        double fall = 0, steepest = 0, rise = 0;
        for (int minute = 1; minute <= 1440; ++minute) {
          const double p = KeyPointLongitude(dayStart + minute * OneDay / 1440, sign * lat, lon);
          const double d = AngleDifference(p, previous);  // the fall over the minute
          fall += d;
          steepest = std::max(steepest, d);
          rise = std::min(rise, d);
          previous = p;
        }
        const std::string what = std::to_string(sign * lat) + " day " + std::to_string(day);
        EXPECT_GT(rise, -1e-9) << what;
        EXPECT_LT(steepest, 36.0) << what;
        // A whole turn a day, give or take the Sun's move and what the change of its
        // declination does to the position.
        EXPECT_NEAR(fall, 360.0, 10.0) << what;
      }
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
