// The series against an independent numerical ephemeris, 1800..2100, at the
// same ephemeris time: geometric positions, mean ecliptic and equinox of date.

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <string>

#include "core/planets.h"
#include "core/spherical.h"
#include "core/sunmoon.h"

namespace orva {
namespace {

// Sweeps the core's Sun, Moon and planet routines over long spans of dates and holds the largest
// difference from Swiss Ephemeris under a limit in arcseconds. Each test steps through time,
// computes a position both ways, folds the differences into running maxima and checks these only
// after the loop. The fixture opens and closes the library once for the suite, because its data
// path is library-wide state. Two time origins meet here: some routines count Julian centuries
// from JD 2451545, others from JD 2415020, exactly 36525 days earlier.
constexpr double J2000 = 2451545.0;
// SEFLG_NONUT keeps the mean equinox of date, and the other switches take out light time,
// aberration and light deflection, so both sides describe where the body is at that very instant.
constexpr int Flags = SEFLG_SWIEPH | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL | SEFLG_NONUT;

class EphemReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static char path[] = ORVA_SWE_EPHE_DIR;
    swe_set_ephe_path(path);
  }
  static void TearDownTestSuite() { swe_close(); }

  // Longitude, latitude of the reference body at T2000 (ephemeris time).
  // Fails unless the reference's own files gave the position.
  static ::testing::AssertionResult Reference(int body, double T2000, int extra, double& lon,
                                              double& lat) {
    // swe_calc fills six doubles whatever the caller reads (longitude, latitude, distance and
    // their speeds), so a shorter array would be overrun.
    double xx[6];
    char err[AS_MAXCH] = "";
    const int rc = swe_calc(J2000 + T2000 * 36525.0, body, Flags | extra, xx, err);
    // A non-negative result holds the flags really used. When its data files are missing the
    // library falls back to a built-in theory and still succeeds; the SEFLG_SWIEPH bit is then
    // clear, which is why a test for errors alone would not do.
    if (rc < 0 || !(rc & SEFLG_SWIEPH)) return ::testing::AssertionFailure() << T2000 << ": " << err;
    lon = xx[0];
    lat = xx[1];
    return ::testing::AssertionSuccess();
  }
};

double Arcsec(double a, double b) {
  // The difference is folded into half a turn before scaling. For 359.999 and 0.001 it is 359.998,
  // which becomes -0.002 degrees and so 7.2 arcseconds instead of nearly a full circle.
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return std::fabs(d) * 3600.0;
}

// T2000 a few days into a year (the reference files start with 1800).
double YearT(double year) { return (year - 2000.0) / 100.0 + 0.0001; }

TEST_F(EphemReference, SunWithin3Arcseconds) {
  double worstL = 0, worstB = 0;
  // The step is 1.3 days, about 84,000 samples. YearT shifts both ends alike, so T runs from
  // -1.9999 to 1.0001.
  for (double T = YearT(1800); T <= YearT(2100); T += 1.3 / 36525.0) {
    double L, B, R, lon, lat;
    SunPosition(T, L, B, R);
    ASSERT_TRUE(Reference(SE_SUN, T, 0, lon, lat));
    worstL = std::max(worstL, Arcsec(L, lon));
    // Latitude stays within 90 degrees of the ecliptic and has no wrap, so a plain difference is
    // enough.
    worstB = std::max(worstB, std::fabs(B - lat) * 3600.0);
  }
  EXPECT_LT(worstL, 3.0);
  EXPECT_LT(worstB, 3.0);
  RecordProperty("worst_longitude_arcsec", std::to_string(worstL));
}

TEST_F(EphemReference, MoonWithin12Arcseconds) {
  double worstL = 0, worstB = 0;
  // The Moon moves some 13 degrees a day, so a step of 1.3 days still gives about 21 samples in
  // each revolution.
  for (double T = YearT(1800); T <= YearT(2100); T += 1.3 / 36525.0) {
    double L, B, R, lon, lat;
    MoonPosition(T, L, B, R);
    ASSERT_TRUE(Reference(SE_MOON, T, 0, lon, lat));
    worstL = std::max(worstL, Arcsec(L, lon));
    worstB = std::max(worstB, std::fabs(B - lat) * 3600.0);
  }
  EXPECT_LT(worstL, 12.0);
  EXPECT_LT(worstB, 12.0);
}

struct PlanetCase {
  int object;
  int body;
  // Start of the sweep for this body; the end is 2100 for all of them.
  double fromYear;
  double tolerance;  // arcseconds, geocentric and heliocentric longitude
};

TEST_F(EphemReference, PlanetsWithinTheirTolerances) {
  const PlanetCase cases[] = {
      {2, SE_MERCURY, 1800, 15}, {3, SE_VENUS, 1800, 15},   {4, SE_MARS, 1800, 15},
      {5, SE_JUPITER, 1800, 15}, {6, SE_SATURN, 1800, 15},  {7, SE_URANUS, 1800, 10},
      {8, SE_NEPTUNE, 1800, 25}, {9, SE_PLUTO, 1890, 20},
  };
  for (const PlanetCase& c : cases) {
    double worstGeo = 0, worstHelio = 0;
    for (double T = YearT(c.fromYear); T <= YearT(2100); T += 3.9 / 36525.0) {
      double L, B, R, LS, BS, RS;
      PlanetSeriesOf(c.object)(T, L, B, R);
      // The series gives the planet as seen from the Sun; the Sun's geocentric position at the
      // same T is needed to shift it to the Earth. L itself stays heliocentric and is compared as
      // it is further down.
      SunPosition(T, LS, BS, RS);
      GeocentricVectors v;
      GeocentricPosition(T, L, B, R, LS, BS, RS, PlanetCodeOf(c.object), GeometricMode, v);
      double r, lat, lon;
      // The outputs come as radius, latitude, longitude, the reverse of the order that Reference
      // uses for its two angles.
      CartesianToPolar(v.X, v.Y, v.Z, r, lat, lon);
      double refLon, refLat;
      ASSERT_TRUE(Reference(c.body, T, 0, refLon, refLat));
      worstGeo = std::max(worstGeo, Arcsec(lon, refLon));
      ASSERT_TRUE(Reference(c.body, T, SEFLG_HELCTR, refLon, refLat));
      worstHelio = std::max(worstHelio, Arcsec(L, refLon));
    }
    EXPECT_LT(worstGeo, c.tolerance) << "object " << c.object;
    EXPECT_LT(worstHelio, c.tolerance) << "object " << c.object;
    RecordProperty("object_" + std::to_string(c.object) + "_geocentric_arcsec", std::to_string(worstGeo));
  }
}

// The apparent positions a chart holds, at ephemeris time (Delta T off):
// light time, aberration and nutation against the reference's apparent
// positions, the geometric mode against its true geometric positions of the
// true equinox.
struct ApparentCase {
  int object;
  int body;
  double fromYear;
  double tolerance;  // arcseconds, longitude
};

TEST_F(EphemReference, ApparentPositions) {
  const ApparentCase cases[] = {
      // The Moon's own aberration (0.7") is not modelled.
      {0, SE_SUN, 1800, 3},      {1, SE_MOON, 1800, 13},    {2, SE_MERCURY, 1800, 15},
      {3, SE_VENUS, 1800, 15},   {4, SE_MARS, 1800, 15},    {5, SE_JUPITER, 1800, 15},
      {6, SE_SATURN, 1800, 15},  {7, SE_URANUS, 1800, 10},  {8, SE_NEPTUNE, 1800, 25},
      {9, SE_PLUTO, 1890, 20},
  };
  for (int light = 0; light <= 1; ++light) {
    ApparentOptions opt;
    // With Delta T off, T is taken as ephemeris time, the scale swe_calc expects.
    opt.DeltaTMode = 0;
    opt.LightTimeFlag = static_cast<std::uint8_t>(light);
    // Neither set holds SEFLG_NONUT, so nutation is in the reference positions with light time on
    // and off.
    const int flags = light ? SEFLG_SWIEPH : SEFLG_SWIEPH | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL;
    for (const ApparentCase& c : cases) {
      double worstL = 0.0, worstB = 0.0;
      for (double T2000 = YearT(c.fromYear); T2000 <= YearT(2100); T2000 += 7.7 / 36525.0) {
        const double T = T2000 + 1.0;
        SunApparent sun;
        // The Sun comes first for every object: the planet branch needs sun.Last from this same T.
        SunApparentPosition(T, opt, sun);
        double lon, lat;
        if (c.object == 0) {
          lon = sun.Longitude;
          lat = sun.Latitude;
        } else if (c.object == 1) {
          MoonApparent m;
          MoonApparentPosition(T, opt, m);
          lon = m.Longitude;
          lat = m.Latitude;
        } else {
          PlanetApparent p;
          ASSERT_TRUE(PlanetApparentPosition(c.object, T, sun.Last, opt, p));
          lon = p.Longitude;
          lat = p.Latitude;
        }
        double xx[6];
        char err[AS_MAXCH] = "";
        ASSERT_GE(swe_calc(J2000 + T2000 * 36525.0, c.body, flags, xx, err), 0) << err;
        worstL = std::max(worstL, Arcsec(lon, xx[0]));
        worstB = std::max(worstB, std::fabs(lat - xx[1]) * 3600.0);
      }
      EXPECT_LT(worstL, c.tolerance) << "object " << c.object << " light " << light;
      // The limit given for longitude bounds the latitude too.
      EXPECT_LT(worstB, c.tolerance) << "object " << c.object << " light " << light;
    }
  }
}

// The parallax shift of the Moon (topocentric minus geocentric) against the
// reference's, at the same Universal Time; the spherical Earth of the
// correction accounts for up to about 20".
TEST_F(EphemReference, MoonParallaxShift) {
  const double places[][2] = {{55.75, 37.62}, {-33.9, 18.4}, {0.0, -75.0}, {64.1, -21.9}};
  ApparentOptions opt;
  double worst = 0.0, largest = 0.0;
  for (const auto& place : places) {
    // The library takes longitude before latitude, while the table holds latitude first. The
    // observer stays set until the next call, so it must be in place before any SEFLG_TOPOCTR
    // request.
    swe_set_topo(place[1], place[0], 0.0);
    // The step is 0.37 * 17 = 6.29 days. Its fraction of a day moves the time of day along, so the
    // Moon is met at many hour angles and not at one fixed hour.
    for (double T = 1.0; T < 1.3; T += 0.37 / 36525.0 * 17.0) {
      MoonApparent m;
      MoonApparentPosition(T, opt, m);
      double tl, tb;
      TopocentricCorrection(m.Longitude, m.Latitude, place[0], place[1], T, m.Distance, tl, tb);
      const double jdUt = 2415020.0 + T * 36525.0;
      const int flags = SEFLG_SWIEPH | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL;
      double geo[6], topo[6];
      char err[AS_MAXCH] = "";
      ASSERT_GE(swe_calc_ut(jdUt, SE_MOON, flags, geo, err), 0) << err;
      ASSERT_GE(swe_calc_ut(jdUt, SE_MOON, flags | SEFLG_TOPOCTR, topo, err), 0) << err;
      // Folds the shift into -180..180. A Moon moved from 359.9 to 0.2 gives -359.7 + 540 = 180.3,
      // less 180 is 0.3 degrees.
      const double ours = std::fmod(tl - m.Longitude + 540.0, 360.0) - 180.0;
      const double theirs = std::fmod(topo[0] - geo[0] + 540.0, 360.0) - 180.0;
      worst = std::max(worst, std::fabs(ours - theirs) * 3600.0);
      worst = std::max(worst, std::fabs((tb - m.Latitude) - (topo[1] - geo[1])) * 3600.0);
      largest = std::max(largest, std::fabs(theirs) * 3600.0);
    }
  }
  EXPECT_LT(worst, 30.0);
  EXPECT_GT(largest, 2400.0);  // the shifts compared are large ones
}

// Before 1600 the classical theory holds Uranus and Neptune far better than
// the series (the reference's analytical ephemeris, heliocentric, 1000-1600).
TEST_F(EphemReference, ClassicalOuterTheoryBefore1600) {
  for (int k : {7, 8}) {
    const int planet = k == 7 ? OuterUranus : OuterNeptune;
    double worstOld = 0.0, worstSeries = 0.0;
    for (double year = 1000.0; year <= 1600.0; year += 0.37) {
      const double TE = (year - 1900.0) / 100.0;
      double l, b, r, L, B, R, xx[6];
      ASSERT_TRUE(OuterPlanetHeliocentric(planet, TE, l, b, r));
      // The classical theory counts centuries from 1900 and the series from 2000, hence the 1.0
      // taken off.
      PlanetSeriesOf(k)(TE - 1.0, L, B, R);
      char err[AS_MAXCH] = "";
      // SEFLG_MOSEPH computes from terms built into the library and needs no data files for these
      // centuries.
      ASSERT_GE(swe_calc(2415020.0 + TE * 36525.0, k == 7 ? SE_URANUS : SE_NEPTUNE,
                         SEFLG_MOSEPH | SEFLG_HELCTR | SEFLG_TRUEPOS | SEFLG_NONUT, xx, err),
                0)
          << err;
      worstOld = std::max(worstOld, Arcsec(l, xx[0]));
      worstSeries = std::max(worstSeries, Arcsec(L, xx[0]));
    }
    EXPECT_LT(worstOld, k == 7 ? 120.0 : 180.0);
    // Besides its own limit, the classical theory has to beat the series over the same dates.
    EXPECT_LT(worstOld, worstSeries);
  }
}

}  // namespace
}  // namespace orva
