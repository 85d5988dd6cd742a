// Spherical astronomy, apparent positions and the classical outer-planet
// theory.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "core/spherical.h"
#include "core/timescale.h"

namespace orva {
namespace {

// These tests check the spherical astronomy routines, the apparent positions of Sun, Moon and
// planets, and an older theory for Uranus and Neptune against known values and against each other.
// Times are centuries counted from 1900, and angles are in degrees except for sidereal time, which
// is in hours. Apparent positions are computed Sun first: the Sun's result carries a Last record
// that is handed to the planet calls. Several tests rebuild an output from lower-level calls at
// ephemeris time and compare the two. Exact equality is asked where two paths must give identical
// results, tolerances where two computations merely agree.
constexpr double Pi = 3.14159265358979323846;

// Signed difference a - b brought into -180 to 180, so that values on both sides of 0 compare as
// neighbours: 359.9 against 0.1 gives fmod 359.8, then -0.2. The fmod also removes whole turns, so
// callers may pass unreduced angles.
double AngleDiff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

TEST(EphemSpherical, SiderealTimeInRangeAndAtJ2000) {
  // 2000 January 1, 12h UT: Greenwich mean sidereal time 18.6974 h.
  const double T = DateToCenturies(2000, 1, 1, 12.0);
  EXPECT_NEAR(LocalSiderealTime(T, 0.0), 18.6974, 0.0005);
  // East longitude is positive and 15 degrees make an hour, so 37.5 adds 2.5 h and the expected
  // value is 21.1974.
  EXPECT_NEAR(LocalSiderealTime(T, 37.5), std::fmod(18.6974 + 2.5, 24.0), 0.0005);
  // The sweep covers 1600 to 2100, with longitudes on both sides of Greenwich, because adding the
  // longitude after reducing to a day could push the result below 0 or up to 24.
  for (double t = -3.0; t < 2.0; t += 0.0731) {
    for (double lon : {-179.9, -45.0, 0.0, 30.3, 180.0}) {
      const double s = LocalSiderealTime(t, lon);
      ASSERT_GE(s, 0.0);
      ASSERT_LT(s, 24.0);
    }
  }
  // One solar day later the sidereal clock has gained about 3m56s.
  const double a = LocalSiderealTime(T, 0.0), b = LocalSiderealTime(T + OneDay, 0.0);
  // Adding 24 before the fmod keeps the gain positive if the clock wrapped between a and b. 0.0657
  // h is about 236.5 s.
  EXPECT_NEAR(std::fmod(b - a + 24.0, 24.0), 0.0657, 0.0002);
}

TEST(EphemSpherical, SiderealTimeRunsOnThroughMidnight) {
  // The calendar reads the last 0.18 s of a day as 0h of the next day; the
  // sidereal clock must run on there (1.0027379 s per second), not fall back.
  const double midnight = DateToCenturies(2023, 5, 17, 24.0);
  // The reference lies ten seconds before midnight, well outside the last 0.18 s, so each expected
  // gain is counted from there: 0.17 s before midnight gives 9.83 * 1.0027379 = 9.857 sidereal
  // seconds. The value -0.1 lies just after midnight.
  const double base = LocalSiderealTime(midnight - 10.0 * OneSecond, 30.0);
  for (double before : {1.0, 0.17, 0.1, 0.05, 0.0, -0.1}) {
    const double lst = LocalSiderealTime(midnight - before * OneSecond, 30.0);
    EXPECT_NEAR(std::fmod(lst - base + 24.0, 24.0) * 3600.0, (10.0 - before) * 1.0027379, 1e-3)
        << before << " s before midnight";
  }
}

TEST(EphemSpherical, EquatorialRoundTripAndObliquity) {
  for (double T : {-2.0, 0.0, 1.0, 1.2}) {
    const double e = TrueObliquity(T);
    EXPECT_GT(e, 23.3);
    EXPECT_LT(e, 23.5);
    double ra, dec;
    // The ecliptic point at longitude 90 is where the ecliptic stands farthest north of the
    // equator, so its declination is the obliquity itself. This ties the conversion to the same
    // obliquity that TrueObliquity returns for T.
    EclipticToRaDec(90.0, 0.0, T, ra, dec);
    EXPECT_NEAR(dec, e, 1e-9);
    EXPECT_NEAR(ra, 90.0, 1e-9);
    for (double lon = 0.0; lon < 360.0; lon += 17.3) {
      for (double lat : {-80.0, -5.0, 0.0, 3.3, 60.0}) {
        EclipticToRaDec(lon, lat, T, ra, dec);
        ASSERT_GE(ra, 0.0);
        ASSERT_LT(ra, 360.0);
        double l2, b2;
        RaDecToEcliptic(T, ra, dec, l2, b2);
        ASSERT_GE(l2, 0.0);
        ASSERT_LT(l2, 360.0);
        // Longitude 0 may come back as a value just under 360, so the comparison goes through
        // AngleDiff rather than plain subtraction.
        EXPECT_NEAR(AngleDiff(l2, lon), 0.0, 1e-9) << lon << " " << lat;
        EXPECT_NEAR(b2, lat, 1e-9);
      }
    }
  }
  // At 1900 the mean obliquity is 23.452294 plus the nutation term.
  EXPECT_NEAR(TrueObliquity(0.0), 23.452294 + 9.21 / 3600.0 * CosDeg(259.1833), 1e-12);
}

TEST(EphemSpherical, TopocentricParallax) {
  const double T = DateToCenturies(2021, 6, 1, 3.5);
  const double geoLat = 55.75, geoLon = 37.62;
  // A body in the zenith shows no parallax.
  double zl, zb;
  // The zenith has the local sidereal time as right ascension, times 15 to turn hours into
  // degrees, and the geographic latitude as declination.
  RaDecToEcliptic(T, 15.0 * LocalSiderealTime(T, geoLon), geoLat, zl, zb);
  double tl, tb;
  TopocentricCorrection(zl, zb, geoLat, geoLon, T, 0.00257, tl, tb);
  EXPECT_NEAR(AngleDiff(tl, zl), 0.0, 1e-6);
  EXPECT_NEAR(tb, zb, 1e-6);
  // Far bodies barely move; the Moon moves by up to its horizontal parallax.
  for (double lon = 0.0; lon < 360.0; lon += 11.0) {
    TopocentricCorrection(lon, 2.0, geoLat, geoLon, T, 30.0, tl, tb);
    ASSERT_GE(tl, 0.0);
    ASSERT_LT(tl, 360.0);
    // At distance 30 the parallax is at most 0.00244277 / 30 degrees, about 0.29 arc seconds,
    // which leaves room below the 0.5 limit.
    EXPECT_LT(std::fabs(AngleDiff(tl, lon)) * 3600.0, 0.5);
    TopocentricCorrection(lon, 2.0, geoLat, geoLon, T, 0.00257, tl, tb);
    ASSERT_GE(tl, 0.0);
    ASSERT_LT(tl, 360.0);
    // A longitude difference spans less sky away from the ecliptic, so it is scaled by the cosine
    // of the latitude before being combined with the latitude shift. The limit is 0.9505 degrees
    // plus one percent.
    const double shift = std::hypot(AngleDiff(tl, lon) * CosDeg(2.0), tb - 2.0);
    EXPECT_LT(shift, 0.00244277 / 0.00257 * 1.01) << lon;
  }
}

TEST(EphemSpherical, InverseTrigonometryClampsRounding) {
  EXPECT_EQ(ArcSinRad(1.0), Pi / 2);
  EXPECT_EQ(ArcSinRad(-1.0), -Pi / 2);
  // Rounding in a dot product or quotient can push an argument slightly past 1, where the standard
  // asin and acos return NaN. The clamped functions must give the exact end value instead.
  EXPECT_EQ(ArcSinRad(1.0 + 1e-15), Pi / 2);
  EXPECT_EQ(ArcSinRad(-1.0 - 1e-15), -Pi / 2);
  EXPECT_NEAR(ArcSinRad(0.5), Pi / 6, 1e-15);
  EXPECT_EQ(ArcCosRad(0.0), Pi / 2);
  EXPECT_EQ(ArcCosRad(1.0 + 1e-15), 0.0);
  EXPECT_EQ(ArcCosRad(-1.0 - 1e-15), Pi);
  EXPECT_NEAR(ArcCosRad(0.5), Pi / 3, 1e-15);
  EXPECT_EQ(ArcTan2PositiveDeg(0.0, 1.0), 0.0);
  // The first argument is y and the second x: (-1, 1) is -45 degrees, which becomes 315.
  EXPECT_NEAR(ArcTan2PositiveDeg(-1.0, 1.0), 315.0, 1e-12);
  EXPECT_NEAR(ArcTan2PositiveDeg(-1e-300, 1.0), 0.0, 1e-9);
  // Adding 360 to a tiny negative angle rounds to exactly 360 in a double, which would break the
  // half-open range 0 to 360. Such an angle has to come out near 0.
  EXPECT_LT(ArcTan2PositiveDeg(-1e-300, 1.0), 360.0);
}

TEST(EphemSpherical, ProserpinaDependsOnTheDateOnly) {
  const double t0 = DateToCenturies(2009, 1, 1, 0.0);
  EXPECT_NEAR(ProserpinaLongitude(t0), 221.9354, 0.0005);
  for (double h : {0.5, 6.0, 12.0, 23.9}) {
    // Equality is exact because the hour must drop out before the longitude is computed, not
    // merely have a small effect.
    EXPECT_EQ(ProserpinaLongitude(DateToCenturies(2009, 1, 1, h)), ProserpinaLongitude(t0)) << h;
  }
  EXPECT_NE(ProserpinaLongitude(DateToCenturies(2009, 1, 2, 0.0)), ProserpinaLongitude(t0));
}

TEST(EphemApparent, NodeTrueOrMean) {
  ApparentOptions mean, truth;
  mean.MeanNodeFlag = 1;
  truth.MeanNodeFlag = 0;
  double worst = 0.0;
  for (double T = 0.5; T < 1.3; T += 0.0123) {
    MoonApparent m, t;
    MoonApparentPosition(T, mean, m);
    MoonApparentPosition(T, truth, t);
    const double c = EphemerisCenturies(T, 1);
    // The mean node is a plain cubic in ephemeris time. The polynomial runs to many negative
    // turns, about -708 degrees at c = 0.5, and AngleDiff takes those out.
    EXPECT_NEAR(AngleDiff(m.Node, 259.183275 - 1934.142 * c + 0.002078 * c * c + 0.0000022 * c * c * c), 0.0,
                1e-9);
    ASSERT_GE(m.Node, 0.0);
    ASSERT_LT(m.Node, 360.0);
    ASSERT_GE(t.Node, 0.0);
    ASSERT_LT(t.Node, 360.0);
    ASSERT_GE(m.MeanApogee, 0.0);
    ASSERT_LT(m.MeanApogee, 360.0);
    // The node flag must leave the Moon's own longitude untouched, to the last bit.
    EXPECT_EQ(m.Longitude, t.Longitude);
    worst = std::max(worst, std::fabs(AngleDiff(t.Node, m.Node)));
  }
  // The two bounds work together: the upper one limits how far the true node swings from the mean
  // one, and the lower one fails if the flag has no effect or the swing is too small.
  EXPECT_LE(worst, 1.6 + 1e-9);
  EXPECT_GT(worst, 1.5);
}

TEST(EphemApparent, SunAndMoonOutputs) {
  ApparentOptions opt;
  const double T = DateToCenturies(1987, 4, 10, 0.0);
  SunApparent s;
  SunApparentPosition(T, opt, s);
  double L, B, R;
  // The series count centuries from 2000 while the rest counts from 1900, hence the - 1.0 here and
  // at the other series calls.
  SunPosition(EphemerisCenturies(T, 1) - 1.0, L, B, R);
  EXPECT_EQ(s.GeometricLongitude, L);
  EXPECT_EQ(s.HelioLatitude, -B);
  EXPECT_EQ(s.Distance, R);
  // Last must describe this very moment, since the planet calls receive it along with their own T.
  EXPECT_EQ(s.Last.T, T);
  EXPECT_EQ(s.Last.ApparentLongitude, s.Longitude);
  // Apparent = geometric plus nutation in longitude (-3.8" that day).
  EXPECT_NEAR(AngleDiff(s.Longitude, L) * 3600.0, -3.8, 1.5);
  double ra, dec;
  EclipticToRaDec(s.Longitude, s.Latitude, EphemerisCenturies(T, 1), ra, dec);
  EXPECT_NEAR(AngleDiff(ra, s.RightAscension), 0.0, 1e-9);
  EXPECT_NEAR(dec, s.Declination, 1e-9);
  // Light time: the Sun falls back by the aberration, 20" to 21".
  ApparentOptions light;
  light.LightTimeFlag = 1;
  SunApparent sl;
  SunApparentPosition(T, light, sl);
  EXPECT_NEAR(AngleDiff(sl.Longitude, s.Longitude) * 3600.0, -20.6, 0.8);

  MoonApparent m;
  MoonApparentPosition(T, opt, m);
  EXPECT_GT(m.Distance, 55.0 * 0.0000426346);
  EXPECT_LT(m.Distance, 64.0 * 0.0000426346);
  EXPECT_GE(m.Longitude, 0.0);
  EXPECT_LT(m.Longitude, 360.0);
}

TEST(EphemApparent, PlanetsTakeTheSunOfTheirMoment) {
  ApparentOptions opt;
  const double T = DateToCenturies(2024, 3, 20, 3.0);
  SunApparent s;
  SunApparentPosition(T, opt, s);
  SunApparent other;
  SunApparentPosition(T - 10.0 * OneDay, opt, other);
  for (int k = 2; k <= 9; ++k) {
    PlanetApparent a, b;
    ASSERT_TRUE(PlanetApparentPosition(k, T, s.Last, opt, a));
    // The Sun record here is ten days old, yet the result must match the one from the matching
    // record exactly. A planet position therefore may not depend on which Sun the caller computed
    // last.
    ASSERT_TRUE(PlanetApparentPosition(k, T, other.Last, opt, b));
    EXPECT_EQ(a.Longitude, b.Longitude) << k;
    EXPECT_EQ(a.Declination, b.Declination) << k;
    // Heliocentric outputs are the series' own.
    double L, B, R;
    PlanetSeriesOf(k)(EphemerisCenturies(T, 1) - 1.0, L, B, R);
    EXPECT_NEAR(AngleDiff(a.HelioLongitude, L), 0.0, 1e-9);
    EXPECT_NEAR(a.HelioLatitude, B, 1e-9);
    EXPECT_NEAR(a.HelioDistance, R, 1e-9);
    double ra, dec;
    EclipticToRaDec(a.Longitude, a.Latitude, EphemerisCenturies(T, 1), ra, dec);
    EXPECT_NEAR(AngleDiff(ra, a.RightAscension), 0.0, 1e-9);
  }
  PlanetApparent bad;
  // Valid numbers run from 2 to 9, so 1 and 10 test both edges. A refused call must leave the
  // longitude at Undefined.
  EXPECT_FALSE(PlanetApparentPosition(1, T, s.Last, opt, bad));
  EXPECT_FALSE(PlanetApparentPosition(10, T, s.Last, opt, bad));
  EXPECT_EQ(bad.Longitude, Undefined);
}

TEST(EphemApparent, TwoThreadsGiveTheSameResults) {
  ApparentOptions opt;
  // Each thread writes to its own array and shares just the options, which are read. Any
  // difference in the results would come from state shared inside the position routines.
  auto run = [&](double* out) {
    for (int i = 0; i < 200; ++i) {
      const double T = 0.9 + i * 0.001;
      SunApparent s;
      SunApparentPosition(T, opt, s);
      double sum = s.Longitude;
      for (int k = 2; k <= 9; ++k) {
        PlanetApparent p;
        PlanetApparentPosition(k, T, s.Last, opt, p);
        sum += p.Longitude;
      }
      out[i] = sum;
    }
  };
  double a[200], b[200], c[200];
  std::thread t1(run, a), t2(run, b);
  t1.join();
  t2.join();
  // The reference run starts after both joins, so nothing runs beside it. The same operations in
  // the same order allow exact comparison.
  run(c);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(a[i], c[i]);
    EXPECT_EQ(b[i], c[i]);
  }
}

TEST(EphemClassical, KeplerEquation) {
  EXPECT_EQ(SolveKepler(0.0, 123.4), 123.4);
  const double E = SolveKepler(0.2, 40.0);
  // Putting E back into Kepler's equation must return the mean anomaly. The eccentricity is scaled
  // to degrees: E is about 48.6, and 48.6 - 11.459 * sin(48.6) gives 40.
  EXPECT_NEAR(E - 0.2 * 180.0 / Pi * SinDeg(E), 40.0, 1e-4);
  // A NaN argument must not hang the computation.
  EXPECT_TRUE(std::isnan(SolveKepler(0.05, std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(SolveKepler(std::numeric_limits<double>::quiet_NaN(), 10.0)));
  EXPECT_TRUE(std::isfinite(SolveKepler(0.99, 1.0)));
}

TEST(EphemClassical, AgreesWithTheSeriesAround1600) {
  for (int planet : {OuterUranus, OuterNeptune}) {
    PlanetSeries fn = planet == OuterUranus ? UranusPosition : NeptunePosition;
    for (double year : {1599.5, 1601.5}) {
      // The years lie on both sides of 1600: 1599.5 gives -3.005 and 1601.5 gives -2.985.
      const double TE = (year - 1900.0) / 100.0;
      double l, b, r, L, B, R;
      ASSERT_TRUE(OuterPlanetHeliocentric(planet, TE, l, b, r));
      fn(TE - 1.0, L, B, R);
      EXPECT_NEAR(AngleDiff(l, L), 0.0, 0.005) << planet << " " << year;
      EXPECT_NEAR(b, B, 0.005);
      EXPECT_NEAR(r, R, 0.005);
    }
  }
  OuterElements el;
  EXPECT_FALSE(OuterPlanetElements(5, 0.0, el));
  double l, b;
  EXPECT_FALSE(OuterPlanetGeocentric(8, 0.0, LastSunPosition{}, l, b));
  // Elements at 1900: Uranus mean anomaly from its separate polynomial.
  ASSERT_TRUE(OuterPlanetElements(OuterUranus, 0.0, el));
  EXPECT_NEAR(el.M, 72.64878, 1e-5);
  ASSERT_TRUE(OuterPlanetElements(OuterNeptune, 0.0, el));
  // The mean anomaly may come back negative, so a turn is added before the reduction.
  EXPECT_NEAR(std::fmod(el.M + 360.0, 360.0), 37.73063, 1e-5);
}

TEST(EphemClassical, OuterPlanetsBefore1600TakeTheWholePositionFromIt) {
  ApparentOptions opt;
  for (int k : {7, 8}) {
    // The outer-planet theory has its own planet constants, so numbers 7 and 8 are translated
    // before it is called.
    const int planet = k == 7 ? OuterUranus : OuterNeptune;
    for (int year : {1599, 1601}) {
      const double T = DateToCenturies(year, 7, 1, 0.0);
      SunApparent s;
      SunApparentPosition(T, opt, s);
      PlanetApparent p;
      ASSERT_TRUE(PlanetApparentPosition(k, T, s.Last, opt, p));
      const double TE = EphemerisCenturies(T, 1);
      double lon, lat;
      ASSERT_TRUE(OuterPlanetGeocentric(planet, TE, s.Last, lon, lat));
      double L, B, R;
      PlanetSeriesOf(k)(TE - 1.0, L, B, R);
      // The heliocentric longitude comes from the series in both years; the switch at 1600
      // concerns the geocentric position.
      EXPECT_NEAR(AngleDiff(p.HelioLongitude, L), 0.0, 1e-9);
      if (year == 1599) {
        EXPECT_EQ(p.Longitude, ModReal(360, lon)) << k;
        EXPECT_EQ(p.Latitude, lat) << k;
      } else {
        // A difference, however small, shows that the series has taken over after 1600.
        EXPECT_NE(p.Longitude, ModReal(360, lon)) << k;
      }
      // Both theories agree closely here; the position stays continuous.
      EXPECT_NEAR(AngleDiff(p.Longitude, lon), 0.0, 0.01);
      EXPECT_NEAR(p.Latitude, lat, 0.01);
      // Right ascension and declination belong to the position given.
      double ra, dec;
      EclipticToRaDec(p.Longitude, p.Latitude, TE, ra, dec);
      EXPECT_NEAR(AngleDiff(ra, p.RightAscension), 0.0, year == 1599 ? 1e-9 : 1e-6);
      EXPECT_NEAR(dec, p.Declination, year == 1599 ? 1e-9 : 1e-6);
    }
    // The long sweep checks that longitudes from the older theory are still reduced to one turn
    // centuries away from the switch.
    for (int year = 1000; year < 1600; year += 7) {
      const double T = DateToCenturies(year, 3, 1, 0.0);
      SunApparent s;
      SunApparentPosition(T, opt, s);
      PlanetApparent p;
      ASSERT_TRUE(PlanetApparentPosition(k, T, s.Last, opt, p));
      ASSERT_GE(p.Longitude, 0.0) << year;
      ASSERT_LT(p.Longitude, 360.0) << year;
    }
  }
}

}  // namespace
}  // namespace orva
