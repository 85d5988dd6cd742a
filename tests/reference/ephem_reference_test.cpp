// The series against an independent numerical ephemeris, 1800..2100, at the
// same ephemeris time: geometric positions, mean ecliptic and equinox of date.

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <string>

#include "core/planets.h"
#include "core/sunmoon.h"

namespace orva {
namespace {

constexpr double J2000 = 2451545.0;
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
    double xx[6];
    char err[AS_MAXCH] = "";
    const int rc = swe_calc(J2000 + T2000 * 36525.0, body, Flags | extra, xx, err);
    if (rc < 0 || !(rc & SEFLG_SWIEPH)) return ::testing::AssertionFailure() << T2000 << ": " << err;
    lon = xx[0];
    lat = xx[1];
    return ::testing::AssertionSuccess();
  }
};

double Arcsec(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return std::fabs(d) * 3600.0;
}

// T2000 a few days into a year (the reference files start with 1800).
double YearT(double year) { return (year - 2000.0) / 100.0 + 0.0001; }

TEST_F(EphemReference, SunWithin3Arcseconds) {
  double worstL = 0, worstB = 0;
  for (double T = YearT(1800); T <= YearT(2100); T += 1.3 / 36525.0) {
    double L, B, R, lon, lat;
    SunPosition(T, L, B, R);
    ASSERT_TRUE(Reference(SE_SUN, T, 0, lon, lat));
    worstL = std::max(worstL, Arcsec(L, lon));
    worstB = std::max(worstB, std::fabs(B - lat) * 3600.0);
  }
  EXPECT_LT(worstL, 3.0);
  EXPECT_LT(worstB, 3.0);
  RecordProperty("worst_longitude_arcsec", std::to_string(worstL));
}

TEST_F(EphemReference, MoonWithin12Arcseconds) {
  double worstL = 0, worstB = 0;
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
      SunPosition(T, LS, BS, RS);
      GeocentricVectors v;
      GeocentricPosition(T, L, B, R, LS, BS, RS, PlanetCodeOf(c.object), GeometricMode, v);
      double r, lat, lon;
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

}  // namespace
}  // namespace orva
