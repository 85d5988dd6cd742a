// House cusps, East Point, Vertex, the mean node and the prenatal new moon
// against Debian's Swiss Ephemeris.

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/chart.h"
#include "core/conv.h"
#include "core/houses.h"
#include "core/lunations.h"
#include "core/settings.h"
#include "core/spherical.h"
#include "core/swehook.h"
#include "core/timescale.h"

namespace orva {
namespace {

// The absolute value drops the sign of AngleDifference, so a result on either side of the
// reference counts the same against a tolerance.
double Dist(double a, double b) { return std::abs(AngleDifference(a, b)); }

class ChartReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static char path[] = ORVA_SWE_EPHE_DIR;
    swe_set_ephe_path(path);
  }
  void SetUp() override { ResetSettings(); }
  void TearDown() override {
    UnbindExternalEphemeris();
    ResetSettings();
  }
};

struct SystemCase {
  int system;
  char letter;
  double maxLatitude;
  double tolerance;  // degrees
};

// Both sides get the same RAMC and obliquity, so a mismatch points to the cusp formulas and not to
// sidereal time or the obliquity series.
TEST_F(ChartReference, HouseCuspsFromTheProgramsOwnRamcAndObliquity) {
  const SystemCase systems[] = {
      {HouseTopocentric, 'T', 64.0, 1.0 / 3600.0},
      {HousePlacidus, 'P', 64.0, 0.001},  // the semi-arc search stops at 0.0005 degree
      {HouseRegiomontanus, 'R', 64.0, 1.0 / 3600.0},
      {HouseCampanus, 'C', 64.0, 1.0 / 3600.0},
      {HouseKoch, 'K', 64.0, 1.0 / 3600.0},
      {HouseEqualAscendant, 'E', 64.0, 1.0 / 3600.0},
      {HouseMorinus, 'M', 64.0, 1.0 / 3600.0},
  };
  int compared = 0;
  for (double T : {-1.3, 0.0, 0.87, 1.2}) {
    for (double lon : {-122.4, 0.0, 37.6, 151.2}) {
      for (int hour = 0; hour < 24; hour += 5) {
        // T counts Julian centuries, so hours are scaled through OneDay; hour 5 adds 5/24 of a
        // day, plus the fixed 0.123 day.
        const double t = T + hour * OneDay / 24.0 + 0.123 * OneDay;
        const double eps = TrueObliquity(t);
        // Sidereal time comes in hours and swe_houses_armc wants degrees: 6 h becomes 90.
        const double ramc = 15.0 * LocalSiderealTime(t, lon);
        for (const SystemCase& s : systems) {
          for (double lat : {-64.0, -45.0, -23.5, -5.0, 0.0, 12.0, 33.3, 51.5, 60.0, 64.0}) {
            if (std::abs(lat) > s.maxLatitude) continue;
            HouseCusps mine;
            CuspsFromRamc(s.system, ramc, eps, lat, mine);
            double cusps[13], ascmc[10];
            // The library fills cusps from index 1, hence 13 elements and the k - 1 when reading
            // ours.
            swe_houses_armc(ramc, lat, eps, s.letter, cusps, ascmc);
            for (int k = 1; k <= 12; ++k) {
              ASSERT_NE(mine[k - 1], Undefined);
              EXPECT_LT(Dist(mine[k - 1], cusps[k]), s.tolerance)
                  << "system " << s.letter << " cusp " << k << " lat " << lat << " ramc " << ramc;
            }
            ++compared;
          }
        }
      }
    }
  }
  // Guards against loops that silently compare nothing; the present tables give 4 * 4 * 5 * 7 * 10
  // = 5600 cases.
  EXPECT_GT(compared, 1000);
}

TEST_F(ChartReference, EqualHousesFromTheMcOfAChart) {
  UpdateSettings([](Settings& s) { s.HouseSystem = HouseEqualMC; });
  ChartRecord c;
  c.Moment = {1987, 7, 14, 15.2730, 3.0, "", 55.45, 37.35, 0.0};
  c.Mask.fill(0);
  for (int i = 18; i <= 29; ++i) c.Mask[i] = 1;
  ASSERT_TRUE(CalcChart(c, 0, Undefined));
  const double lon = SexagesimalToDecimal(37.35);
  double cusps[13], ascmc[10];
  // c.T is read after CalcChart, which derives it from Moment here. Place values are
  // degrees.minutes, so 55.45 means 55°45' and must be converted first.
  swe_houses_armc(15.0 * LocalSiderealTime(c.T, lon), SexagesimalToDecimal(55.45), TrueObliquity(c.T), 'D',
                  cusps, ascmc);
  for (int k = 1; k <= 12; ++k) EXPECT_LT(Dist(c.GeoLong[17 + k], cusps[k]), 1.0 / 3600.0) << k;
}

TEST_F(ChartReference, EastPointAndVertex) {
  for (double T : {0.3, 0.95, 1.1}) {
    for (double lon : {-70.0, 10.0, 139.7}) {
      for (int hour = 0; hour < 24; hour += 2) {
        const double t = T + hour * OneDay / 24.0;
        const double eps = TrueObliquity(t);
        const double ramc = 15.0 * LocalSiderealTime(t, lon);
        // Latitude 0 itself is left out: the Vertex depends on the co-latitude, whose tangent has
        // no finite value there. Values on both sides of the obliquity, such as 23 and 24, are
        // covered.
        for (double lat : {-66.0, -40.0, -23.0, -12.0, -0.3, 0.05, 3.0, 15.0, 23.0, 24.0, 45.0, 66.0}) {
          double cusps[13], ascmc[10];
          swe_houses_armc(ramc, lat, eps, 'P', cusps, ascmc);
          EXPECT_LT(Dist(EastPointLongitude(ramc, eps), ascmc[4]), 1.0 / 3600.0) << ramc << " " << lat;
          EXPECT_LT(Dist(VertexLongitude(ramc, eps, lat), ascmc[3]), 1.0 / 3600.0) << ramc << " " << lat;
        }
      }
    }
  }
}

TEST_F(ChartReference, MeanNode) {
  UpdateSettings([](Settings& s) { s.MeanNodeFlag = 1; });
  for (double T = -0.8; T < 1.5; T += 0.0731) {
    ChartRecord c;
    c.T = T;
    ASSERT_TRUE(CalcChart(c, 1, Undefined));
    double xx[6];
    char err[256];
    // Converts centuries to a Julian Day: T = 1 gives 2451545.0. A negative return means failure,
    // with the reason in err.
    ASSERT_GE(swe_calc_ut(T * 36525.0 + 2415020.0, SE_MEAN_NODE, SEFLG_SWIEPH, xx, err), 0) << err;
    EXPECT_LT(Dist(c.GeoLong[30], xx[0]), 0.01) << T;
    EXPECT_NEAR(Dist(c.GeoLong[31], xx[0] + 180.0), 0.0, 0.01);
  }
}

// The Black Moon (33) and the White Moon (32) against the reference's mean apogee, from
// 2500 BC to AD 3500, at the same ephemeris time and, as the program's lunar points, without
// nutation.
TEST_F(ChartReference, BlackAndWhiteMoonFollowTheMeanApogee) {
  int compared = 0;
  for (double year = -2500.0; year <= 3500.0; year += 17.3) {
    ChartRecord c;
    c.T = (year - 1900.0) / 100.0;
    c.Mask.fill(0);
    c.Mask[32] = c.Mask[33] = 1;
    ASSERT_TRUE(CalcChart(c, 1, Undefined));
    double xx[6];
    char err[256];
    const double jde = EphemerisCenturies(c.T) * 36525.0 + 2415020.0;
    ASSERT_GE(swe_calc(jde, SE_MEAN_APOG, SEFLG_SWIEPH | SEFLG_NONUT, xx, err), 0) << err;
    EXPECT_LT(Dist(c.GeoLong[33], xx[0]), 0.01) << year;
    EXPECT_LT(Dist(c.GeoLong[32], xx[0] + 180.0), 0.01) << year;
    ++compared;
  }
  EXPECT_GT(compared, 340);
}

// Moon minus Sun by the reference, apparent geocentric longitudes.
double Elongation(double jdUt) {
  double sun[6], moon[6];
  char err[256];
  swe_calc_ut(jdUt, SE_SUN, SEFLG_SWIEPH, sun, err);
  swe_calc_ut(jdUt, SE_MOON, SEFLG_SWIEPH, moon, err);
  // Negative before the conjunction and positive after it; the sign also flips at full moon, so a
  // bisection must start close to a new moon.
  return AngleDifference(sun[0], moon[0]);
}

// The reference's conjunction within a day around `moment`, bisected; Undefined when the Moon
// does not pass the Sun there.
double ReferenceConjunction(double moment) {
  double a = moment * 36525.0 + 2415020.0 - 0.5, b = a + 1.0;
  if (!(Elongation(a) < 0.0 && Elongation(b) > 0.0)) return Undefined;
  for (int i = 0; i < 50; ++i) {
    const double m = 0.5 * (a + b);
    (Elongation(m) < 0.0 ? a : b) = m;
  }
  return (0.5 * (a + b) - 2415020.0) / 36525.0;
}

TEST_F(ChartReference, PrenatalNewMoonWithinThreeMinutes) {
  for (double T = -0.3; T < 1.4; T += 0.0537) {
    double moment = 0.0;
    PrenatalNewMoon(T, moment);
    ASSERT_LE(moment, T + 2.0 * OneDay / 24.0);
    ASSERT_GT(moment, T - 31.0 * OneDay);
    const double reference = ReferenceConjunction(moment);
    ASSERT_NE(reference, Undefined) << T;
    EXPECT_LT(std::abs(moment - reference), 3.0 * OneDay / 1440.0) << T;
  }
}

// From 2500 BC to AD 3000, the years where the reference's analytic theory reaches: the new
// moon chosen is the reference's last one before the moment. Far from the present the
// program's lunar theory and Delta T stand up to an hour from the reference's.
TEST_F(ChartReference, PrenatalNewMoonIsTheReferencesFromAntiquityOn) {
  std::vector<double> moments;
  for (double year = -2500.0; year <= 3000.0; year += 13.7) moments.push_back((year - 1900.0) / 100.0 + 0.00037);
  // Denser before 2400 BC, where the searches' lunation count once let them choose the Moon
  // of the moment; 2444 BC November 24, 14:45:25 UT was one such moment.
  for (double year = -2500.0; year <= -2400.0; year += 1.37) moments.push_back((year - 1900.0) / 100.0);
  moments.push_back(DateToCenturies(-2444, 11, 24, 14.0 + 45.0 / 60.0 + 25.0 / 3600.0));
  int compared = 0;
  for (const double T : moments) {
    const double year = 1900.0 + 100.0 * T;
    double moment = 0.0;
    PrenatalNewMoon(T, moment);
    const double reference = ReferenceConjunction(moment);
    ASSERT_NE(reference, Undefined) << year << ": no new moon there";
    EXPECT_LT(std::abs(moment - reference), 1.5 * OneDay / 24.0) << year;
    EXPECT_GT(reference, T - 30.0 * OneDay) << year;
    EXPECT_LT(reference, T + 3.0 * OneDay / 24.0) << year;
    ++compared;
  }
  EXPECT_GT(compared, 470);
}

// Pluto from 1500 to 3000 with the library's runtime bound as the program binds it at
// start-up: before 1897 and after 2050 the library's positions, between them the program's
// series. Geometric and apparent positions (the light-time setting).
TEST_F(ChartReference, PlutoWithin30ArcsecondsFrom1500To3000) {
  ASSERT_TRUE(BindExternalEphemeris()) << "the runtime of Debian's libswe2.0 is not installed";
  struct Case {
    std::uint8_t lightTime;
    int flags;
  };
  for (const Case k : {Case{0, SEFLG_SWIEPH | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL},
                       Case{1, SEFLG_SWIEPH}}) {
    UpdateSettings([k](Settings& s) { s.LightTimeFlag = k.lightTime; });
    double worst = 0.0;
    for (double year = 1500.0; year <= 3000.0; year += 2.9) {
      ChartRecord c;
      c.T = (year - 1900.0) / 100.0;
      c.Mask.fill(0);
      c.Mask[9] = 1;
      ASSERT_TRUE(CalcChart(c, 1, Undefined));
      double xx[6];
      char err[256];
      ASSERT_GE(swe_calc_ut(c.T * 36525.0 + 2415020.0, SE_PLUTO, k.flags, xx, err), 0) << err;
      worst = std::max(worst, Dist(c.GeoLong[9], xx[0]) * 3600.0);
    }
    EXPECT_LT(worst, 30.0) << "light time " << int(k.lightTime);
    RecordProperty("pluto_worst_arcsec_light_time_" + std::to_string(k.lightTime), std::to_string(worst));
  }
}

}  // namespace
TEST_F(ChartReference, EclipsePointsFindTheReferencesEclipsesAcrossMillennia) {
  // The eclipse points search their new moons in Universal Time: in antiquity and in the far
  // future Delta T is hours, and the Moon moves half a degree an hour.
  int compared = 0;
  for (int year : {-2480, -1200, -400, 300, 1200, 2400, 2900, 2990}) {
    const double start = swe_julday(year < 0 ? year + 1 : year, 1, 1, 0.0,
                                    year < 1582 ? SE_JUL_CAL : SE_GREG_CAL);
    double from = start;
    for (int found = 0; found < 3;) {
      double tret[10];
      char err[256];
      const int type = swe_sol_eclipse_when_glob(from, SEFLG_MOSEPH, 0, tret, 0, err);
      ASSERT_GT(type, 0) << err;
      from = tret[0] + 20.0;
      if (!(type & SE_ECL_CENTRAL)) continue;  // partial ones may lie beyond our cheap test
      ++found;
      const double eclipse = (tret[0] - 2415020.0) / 36525.0;
      // Three days and some hours before and after it.
      for (double away : {3.0 * OneDay, 6.0 * OneDay / 24.0}) {
        const EclipsePair after = FindEclipsesAround(eclipse + away);
        const EclipsePair before = FindEclipsesAround(eclipse - away);
        EXPECT_LT(std::abs(after.PreviousMoment - eclipse), 2.0 * OneDay / 24.0) << year;
        EXPECT_LT(std::abs(before.NextMoment - eclipse), 2.0 * OneDay / 24.0) << year;
      }
      ++compared;
    }
  }
  EXPECT_EQ(compared, 24);
}

}  // namespace orva
