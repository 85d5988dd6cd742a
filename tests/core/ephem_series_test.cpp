// The Sun, Moon and planet series: published check values, the frame's
// tables and rows, the coordinate helpers and the geocentric conversion.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

#include "core/planets.h"
#include "core/sunmoon.h"

namespace orva {
namespace {

// Calls the series with T in Julian centuries from J2000 and checks the longitude and latitude in
// degrees and the distance that come back through references. Some tests read the coefficient
// tables themselves, so that a wrong row is caught even where its effect on a position is small.
// Others pass Sun and planet positions on to GeocentricPosition and compare the vectors with ones
// rebuilt step by step from the coordinate helpers. The tests share no state and can run in any
// order.
constexpr double OneDayCenturies = 1.0 / 36525.0;

// Signed difference a - b by the short way round, from -180 to 180. fmod keeps the sign of its
// first argument and stays within one turn, so a single shift is enough: 359.9 and 0.1 give 359.8,
// then -0.2.
double AngleDiff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

// One expected position: L and B in degrees, R in AU. The name serves the failure message alone.
struct PlanetCheck {
  const char* name;
  PlanetSeries fn;
  double T, L, B, R;
};

// The tolerances are half a unit of the last printed digit, so a result passes if it rounds to the
// printed value. Longitudes go through AngleDiff, because Mars at 359.4475 lies close to the wrap.
TEST(EphemPlanetSeries, ReproducesPublishedCheckValues) {
  const PlanetCheck cases[] = {
      {"Jupiter", JupiterPosition, 0.0, 36.2948, -1.1747, 4.965397},
      {"Jupiter", JupiterPosition, -1.0, 234.4977, 0.9250, 5.385029},
      {"Mercury", MercuryPosition, 0.0, 253.7830, -3.0225, 0.466472},
      {"Venus", VenusPosition, 0.0, 182.6030, 3.2646, 0.720212},
      {"Mars", MarsPosition, 0.0, 359.4475, -1.4196, 1.391204},
      {"Saturn", SaturnPosition, 0.0, 45.7215, -2.3032, 9.183834},
      {"Uranus", UranusPosition, 0.0, 316.4170, -0.6848, 19.924066},
      {"Neptune", NeptunePosition, 0.0, 303.9330, 0.2417, 30.120278},
      {"Pluto", PlutoPosition, 0.0, 250.5455, 11.1614, 30.223514},
      {"Mars", MarsPosition, -1.0, 286.1465, -1.5582, 1.421873},
      {"Saturn", SaturnPosition, -1.0, 266.4990, 1.1043, 10.066852},
      {"Pluto", PlutoPosition, -1.0, 75.7531, -9.5913, 46.960537},
  };
  for (const PlanetCheck& c : cases) {
    double L, B, R;
    c.fn(c.T, L, B, R);
    SCOPED_TRACE(std::string(c.name) + " T=" + std::to_string(c.T));
    // Four decimals of a degree, six of an AU, as printed.
    EXPECT_NEAR(AngleDiff(L, c.L), 0.0, 0.00005);
    EXPECT_NEAR(B, c.B, 0.00005);
    EXPECT_NEAR(R, c.R, 0.0000005);
  }
}

// Objects count from 2 for Mercury without a gap, while the planet codes leave out 3, the Earth's
// place: object 3 has code 2 and object 4 has code 4. The Sun has code 0. Objects without a series
// give nullptr or -1, which a caller must test before using the result.
TEST(EphemPlanetSeries, ObjectTableAndCodes) {
  const PlanetSeries members[] = {MercuryPosition, VenusPosition,  MarsPosition,    JupiterPosition,
                                  SaturnPosition,  UranusPosition, NeptunePosition, PlutoPosition};
  const int codes[] = {1, 2, 4, 5, 6, 7, 8, 9};
  for (int k = 2; k <= 9; ++k) {
    EXPECT_EQ(PlanetSeriesOf(k), members[k - 2]) << k;
    EXPECT_EQ(PlanetCodeOf(k), codes[k - 2]) << k;
  }
  EXPECT_EQ(PlanetCodeOf(0), 0);
  EXPECT_EQ(PlanetSeriesOf(1), nullptr);
  EXPECT_EQ(PlanetSeriesOf(10), nullptr);
  EXPECT_EQ(PlanetCodeOf(1), -1);
  EXPECT_EQ(PlanetCodeOf(40), -1);
}

TEST(EphemPlanetSeries, PlutoRadiusMinimumNear1989) {
  double best = 1e9, bestT = 0.0;
  for (int i = 0; i <= 2000; ++i) {
    const double T = -0.2 + i * 0.0001;
    double L, B, R;
    PlutoPosition(T, L, B, R);
    if (R < best) {
      best = R;
      bestT = T;
    }
  }
  EXPECT_NEAR(best, 29.656, 0.0005);
  EXPECT_NEAR(bestT, -0.1033, 0.0002);
}

// T = -0.5 is 1950 itself, where the rotation has nothing to turn. The function changes L and B in
// place, so the inputs are copied for each pair.
TEST(EphemPlanetSeries, PrecessionFrom1950IsIdentityAt1950) {
  for (double l : {0.0, 45.0, 123.4, 200.0, 300.0, 359.9}) {
    for (double b : {-10.0, 0.0, 5.6}) {
      double L = l, B = b;
      PrecessEclipticFrom1950(L, B, -0.5);
      EXPECT_NEAR(AngleDiff(L, l), 0.0, 1e-6) << l << " " << b;
      EXPECT_NEAR(B, b, 1e-9);
    }
  }
  // Continuous where the x of the rotation changes sign (90 deg from the node).
  const double node = 3.044 * 57.2957795;
  double prev = 0.0;
  // Input steps of 0.01 degree must come out as steps of nearly 0.01; a wrong quadrant would show
  // as a jump of 180 degrees. The first pass has no predecessor and just fills prev.
  for (int i = -20; i <= 20; ++i) {
    double L = node + 90.0 + i * 0.01, B = 1.0;
    PrecessEclipticFrom1950(L, B, 0.3);
    if (i > -20) {
      EXPECT_NEAR(AngleDiff(L, prev), 0.01, 0.001) << i;
    }
    prev = L;
  }
}

// The range is half open: a longitude that rounds up to 360 must come back as 0. The odd step
// gives about 330 moments per planet over four and a half centuries.
TEST(EphemPlanetSeries, LongitudesStayInRange) {
  for (int k = 2; k <= 9; ++k) {
    for (double T = -3.0; T <= 1.5; T += 0.0137) {
      double L, B, R;
      PlanetSeriesOf(k)(T, L, B, R);
      ASSERT_GE(L, 0.0);
      ASSERT_LT(L, 360.0);
    }
  }
}

// Every row must find its multiples in the tables its block builds.
struct BlockRange {
  const SeriesTerm* rows;
  // The limits are the first and last multiples, both included, that the block's cosine and sine
  // tables hold: own for the planet's angle, pert for the perturber's.
  int count, ownLo, ownHi, pertLo, pertHi;
};

TEST(EphemPlanetSeries, RowsUseOnlyBuiltTableEntries) {
  using namespace series;
// Takes the array by name so that std::size counts its rows; a pointer would not carry the length.
#define BLK(a, lo, hi, plo, phi) {a, int(std::size(a)), lo, hi, plo, phi}
  // Blocks of one member repeat the same own limits, while the perturber limits differ from block
  // to block. Widening a table in the series calls for the same change here.
  const BlockRange blocks[] = {
      BLK(MercuryPertVenus, -1, 9, -5, 0), BLK(MercuryPertEarth, -1, 9, -4, 0),
      BLK(MercuryPertJupiter, -1, 9, -3, 0), BLK(MercuryPertSaturn, -1, 9, -2, -2),
      BLK(VenusPertMercury, 0, 8, -2, 0), BLK(VenusPertEarth, 0, 8, -8, 0),
      BLK(VenusPertMars, 0, 8, -3, 0), BLK(VenusPertJupiter, 0, 8, -3, 0),
      BLK(VenusPertSaturn, 0, 8, -1, 0), BLK(MarsPertVenus, -2, 16, -2, 0),
      BLK(MarsPertEarth, -2, 16, -9, 0), BLK(MarsPertJupiter, -2, 16, -5, 0),
      BLK(MarsPertSaturn, -2, 16, -4, 0), BLK(JupiterPertSaturn, -1, 5, -10, 0),
      BLK(JupiterPertUranus, -1, 5, -2, 0), BLK(SaturnPertJupiter, 0, 11, -6, 1),
      BLK(SaturnPertUranus, 0, 11, -5, 0), BLK(SaturnPertNeptune, 0, 11, -2, 0),
      BLK(UranusPertJupiter, -2, 7, -2, 0), BLK(UranusPertSaturn, -2, 7, -4, 0),
      BLK(UranusPertNeptune, -2, 7, -8, 0), BLK(UranusPertJupSat, -2, 7, -6, -4),
      BLK(NeptunePertJupiter, 0, 6, -2, 0), BLK(NeptunePertSaturn, 0, 6, -2, 0),
      BLK(NeptunePertUranus, 0, 6, -6, 0), BLK(PlutoPertJupiter, 0, 6, -2, 1),
      BLK(PlutoPertSaturn, 0, 6, -2, 1), BLK(SunPertVenus, -1, 7, -6, 0),
      BLK(SunPertMars, -1, 7, -8, 0), BLK(SunPertJupiter, -1, 7, -4, 0),
      BLK(SunPertSaturn, -1, 7, -2, 0),
  };
#undef BLK
  int total = 0;
  for (const BlockRange& b : blocks) {
    for (int i = 0; i < b.count; ++i) {
      const SeriesTerm& r = b.rows[i];
      // Only a row with power 0 looks up a new argument. Later powers must repeat the multiples of
      // the row before, so their range is covered by the row that started the run.
      if (r.it == 0) {
        EXPECT_GE(r.i_planet, b.ownLo);
        EXPECT_LE(r.i_planet, b.ownHi);
        EXPECT_GE(r.i_pert, b.pertLo);
        EXPECT_LE(r.i_pert, b.pertHi);
      } else {
        // A power of T continues the argument of the row before it.
        ASSERT_GT(i, 0);
        // Powers rise by one without a gap, because the running cosine and sine gain one factor T
        // per row. Rows in the order 0, 2 would give the second one T instead of T squared.
        EXPECT_EQ(r.it, b.rows[i - 1].it + 1);
        EXPECT_EQ(r.i_planet, b.rows[i - 1].i_planet);
        EXPECT_EQ(r.i_pert, b.rows[i - 1].i_pert);
      }
    }
    total += b.count;
  }
  // The sum catches a row that was dropped or added while its neighbours still look well formed.
  EXPECT_EQ(total, 454 + 52);
  // The Uranus Jupiter-Saturn block uses only its combined entries -4..-6.
  for (const SeriesTerm& r : UranusPertJupSat) EXPECT_LE(r.i_pert, -4);
}

// Exact comparison is right here: both sides are decimal literals stored in the same fields, with
// no arithmetic between.
bool SameRow(const SeriesTerm& a, const SeriesTerm& b) {
  return a.i_planet == b.i_planet && a.i_pert == b.i_pert && a.it == b.it && a.dlc == b.dlc &&
         a.dls == b.dls && a.drc == b.drc && a.drs == b.drs && a.dbc == b.dbc && a.dbs == b.dbs;
}

TEST(EphemPlanetSeries, TellingRowsOfThePublishedTables) {
  using namespace series;
  // The first row of the block with the same multiples and power of T.
  struct Check {
    const SeriesTerm* rows;
    int count;
    // The planet multiple, perturber multiple and power of T come first, then cosine and sine
    // coefficients in pairs for longitude, radius and latitude.
    SeriesTerm want;
  };
  const Check checks[] = {
      // The leading Keplerian row of every member.
      {MercuryPertVenus, int(std::size(MercuryPertVenus)), {1, 0, 0, 259.74, 84547.39, -78342.34, 0.01, 11683.22, 21203.79}},
      {VenusPertEarth, int(std::size(VenusPertEarth)), {1, 0, 0, 2.37, 2793.23, -4899.07, 0.11, 9995.27, 7027.22}},
      {MarsPertEarth, int(std::size(MarsPertEarth)), {1, 0, 0, -5.32, 38481.97, -141856.04, 0.4, -6321.67, 1876.89}},
      {SaturnPertJupiter, int(std::size(SaturnPertJupiter)), {1, 0, 0, -348.3, 22907.7, -52915.5, -752.2, -3266.5, 8314.4}},
      {UranusPertNeptune, int(std::size(UranusPertNeptune)), {1, 0, 0, -78.1, 19518.1, -90718.2, -334.7, 2759.5, -311.9}},
      {NeptunePertUranus, int(std::size(NeptunePertUranus)), {1, 0, 0, 32.3, 3549.5, -25880.2, 235.8, -6360.5, 374.0}},
      {PlutoPertJupiter, int(std::size(PlutoPertJupiter)), {1, 0, 0, 0.06, 100924.08, -960396.0, 15965.1, 51987.68, -24288.76}},
      // Jupiter: the main Keplerian row with its secular companions, the great
      // inequality, and the Uranus block.
      {JupiterPertSaturn, int(std::size(JupiterPertSaturn)), {1, 0, 0, -113.1, 19998.6, -25208.2, -142.2, -4670.7, 288.9}},
      {JupiterPertSaturn, int(std::size(JupiterPertSaturn)), {1, 0, 1, -76.1, 66.9, -84.2, -95.8, 21.6, 29.4}},
      {JupiterPertSaturn, int(std::size(JupiterPertSaturn)), {1, 0, 2, -0.5, -0.3, 0.4, -0.7, 0.1, -0.1}},
      {JupiterPertUranus, int(std::size(JupiterPertUranus)), {1, -1, 0, 0.4, 0.9, 0.0, 0.0, 0.0, 0.0}},
      {JupiterPertUranus, int(std::size(JupiterPertUranus)), {1, -2, 0, 0.4, 0.4, -0.4, 0.3, 0.0, 0.0}},
  };
  // The search uses the three key numbers alone, so a wrong coefficient is reported as a row that
  // differs and not as one that is absent. The message prints dls to tell which row was wanted.
  for (const Check& c : checks) {
    const SeriesTerm* got = nullptr;
    for (int i = 0; i < c.count && got == nullptr; ++i) {
      const SeriesTerm& r = c.rows[i];
      if (r.i_planet == c.want.i_planet && r.i_pert == c.want.i_pert && r.it == c.want.it) got = &r;
    }
    ASSERT_NE(got, nullptr) << c.want.dls;
    EXPECT_TRUE(SameRow(*got, c.want)) << c.want.dls;
  }
  int found = 0;
  // The loop stops two rows early because the companions at i + 1 and i + 2 are read too. The
  // argument is twice Jupiter's angle less five times Saturn's, and the count after the loop also
  // refuses a second copy of the row.
  for (int i = 0; i + 2 < int(std::size(JupiterPertSaturn)); ++i) {
    if (SameRow(JupiterPertSaturn[i], {2, -5, 0, 1066.2, -518.3, -1.3, -23.9, 1.8, -0.3})) {
      EXPECT_TRUE(SameRow(JupiterPertSaturn[i + 1], {2, -5, 1, -25.4, -40.3, -0.9, 0.3, 0.0, 0.0}));
      EXPECT_TRUE(SameRow(JupiterPertSaturn[i + 2], {2, -5, 2, -0.7, 0.5, 0.0, 0.0, 0.0, 0.0}));
      ++found;
    }
  }
  EXPECT_EQ(found, 1);
  // Keplerian rows (perturber multiple 0) per member, radius-only rows of
  // Neptune included.
  auto kepler = [](const SeriesTerm* rows, int n) {
    // Adds 1 for a true comparison. Powers of T count as rows of their own, so Jupiter's (1, 0)
    // argument with powers 0, 1 and 2 gives three of its seven.
    int k = 0;
    for (int i = 0; i < n; ++i) k += rows[i].i_pert == 0;
    return k;
  };
  // The second argument is how many rows are read from the start of the table, so it must not
  // exceed the table's length.
  EXPECT_EQ(kepler(MercuryPertVenus, 36), 17);
  EXPECT_EQ(kepler(VenusPertEarth, 27), 6);
  EXPECT_EQ(kepler(MarsPertEarth, 53), 12);
  EXPECT_EQ(kepler(JupiterPertSaturn, 48), 7);
  EXPECT_EQ(kepler(SaturnPertJupiter, 54), 8);
  EXPECT_EQ(kepler(UranusPertNeptune, 35), 10);
  EXPECT_EQ(kepler(NeptunePertJupiter, 5), 1);
  EXPECT_EQ(kepler(NeptunePertSaturn, 6), 1);
  EXPECT_EQ(kepler(NeptunePertUranus, 24), 7);
  EXPECT_EQ(kepler(PlutoPertJupiter, 18), 6);
}

TEST(EphemPlanetSeries, AddTermCarriesPowersOfT) {
  // T is 0.7, far enough from 0 and 1 that a missing or extra factor of T changes the result.
  SeriesWorkArea w(0.7);
  const double m = 0.3, mp = 1.1;
  w.BuildOwnTable(m, -2, 3);
  // The perturber table reaches down to -3 and, with true, is read up to +1 below.
  w.BuildPerturberTable(mp, -3, true);
  // Tables: multiples by angle addition, negatives mirrored.
  for (int k = -2; k <= 3; ++k) {
    EXPECT_NEAR(w.OC(k), std::cos(k * m), 1e-14);
    EXPECT_NEAR(w.OS(k), std::sin(k * m), 1e-14);
  }
  for (int j = -3; j <= 1; ++j) {
    EXPECT_NEAR(w.PC(j), std::cos(j * mp), 1e-14);
    EXPECT_NEAR(w.PS(j), std::sin(j * mp), 1e-14);
  }
  // The first two rows add nothing to the sums but are needed: they carry the argument and raise
  // its factor from 1 to T, so that the third row works with T squared, here 0.49.
  const SeriesTerm rows[] = {{2, -3, 0, 0, 0, 0, 0, 0, 0},
                             {2, -3, 1, 0, 0, 0, 0, 0, 0},
                             {2, -3, 2, 1.5, 2.5, -3.0, 4.0, 0.5, -0.25}};
  w.RunRows(rows, 3);
  const double th = 2 * m - 3 * mp, t2 = 0.7 * 0.7;
  EXPECT_NEAR(w.DL, t2 * (1.5 * std::cos(th) + 2.5 * std::sin(th)), 1e-13);
  EXPECT_NEAR(w.DR, t2 * (-3.0 * std::cos(th) + 4.0 * std::sin(th)), 1e-13);
  EXPECT_NEAR(w.DB, t2 * (0.5 * std::cos(th) - 0.25 * std::sin(th)), 1e-13);
}

// Without corrections the geocentric vector is the Sun seen from the Earth plus the planet seen
// from the Sun. XP, YP and ZP keep the planet's heliocentric part, which the light-time test
// subtracts again to get the Sun's.
TEST(EphemGeocentric, GeometricModeIsPlainSum) {
  double LS, BS, RS, LP, BP, RP;
  SunPosition(0.1, LS, BS, RS);
  MarsPosition(0.1, LP, BP, RP);
  GeocentricVectors v;
  GeocentricPosition(0.1, LP, BP, RP, LS, BS, RS, 4, GeometricMode, v);
  double xs, ys, zs, xp, yp, zp;
  PolarToCartesian(LS, BS, RS, xs, ys, zs);
  PolarToCartesian(LP, BP, RP, xp, yp, zp);
  EXPECT_NEAR(v.XP, xp, 1e-12);
  EXPECT_NEAR(v.YP, yp, 1e-12);
  EXPECT_NEAR(v.ZP, zp, 1e-12);
  EXPECT_NEAR(v.X, xp + xs, 1e-12);
  EXPECT_NEAR(v.Y, yp + ys, 1e-12);
  EXPECT_NEAR(v.Z, zp + zs, 1e-12);
}

// The Sun goes in as code 0 with a planet vector of zero, so the result is the Sun's own vector.
// The shift is about 20.5 arcseconds divided by the distance, which stays between the two limits
// over the year, and its sign is negative because the Sun appears behind its place.
TEST(EphemGeocentric, SunAberrationIsAbout20ArcsecondsBackwards) {
  for (double T : {-1.5, -0.5, 0.0, 0.37, 0.9}) {
    double LS, BS, RS;
    SunPosition(T, LS, BS, RS);
    GeocentricVectors g, a;
    GeocentricPosition(T, 0, 0, 0, LS, BS, RS, 0, GeometricMode, g);
    GeocentricPosition(T, 0, 0, 0, LS, BS, RS, 0, ApparentMode, a);
    EXPECT_EQ(a.XP, 0.0);
    double r, b, lg, la;
    CartesianToPolar(g.X, g.Y, g.Z, r, b, lg);
    CartesianToPolar(a.X, a.Y, a.Z, r, b, la);
    EXPECT_NEAR(lg, LS, 1e-9);
    const double shift = AngleDiff(la, lg) * 3600.0;
    EXPECT_LT(shift, -19.5) << T;
    EXPECT_GT(shift, -21.0) << T;
  }
}

TEST(EphemGeocentric, LightTimeMatchesThePlanetOneLightTimeEarlier) {
  // Apparent = the planet where it was one light time ago, seen from the
  // Earth now, plus the annual aberration (the Sun's apparent shift).
  for (int k = 2; k <= 9; ++k) {
    for (double T : {-1.2, -0.3, 0.2, 0.8}) {
      double LS, BS, RS, LP, BP, RP;
      SunPosition(T, LS, BS, RS);
      PlanetSeriesOf(k)(T, LP, BP, RP);
      GeocentricVectors g, a, sg, sa;
      GeocentricPosition(T, LP, BP, RP, LS, BS, RS, PlanetCodeOf(k), GeometricMode, g);
      GeocentricPosition(T, LP, BP, RP, LS, BS, RS, PlanetCodeOf(k), ApparentMode, a);
      GeocentricPosition(T, 0, 0, 0, LS, BS, RS, 0, GeometricMode, sg);
      GeocentricPosition(T, 0, 0, 0, LS, BS, RS, 0, ApparentMode, sa);
      const double delta = std::sqrt(g.X * g.X + g.Y * g.Y + g.Z * g.Z);
      // Light needs 0.00578 day per AU, turned into centuries for the series: at 5 AU that is
      // 0.0289 day, about 42 minutes.
      const double tau = 0.00578 * delta * OneDayCenturies;
      double L1, B1, R1, x1, y1, z1;
      PlanetSeriesOf(k)(T - tau, L1, B1, R1);
      PolarToCartesian(L1, B1, R1, x1, y1, z1);
      // Aberration of the Sun per AU of distance, scaled to the planet's.
      const double f = delta / RS;
      // g.X - g.XP gives back the Sun's geocentric vector at T. The Earth thus stays at the
      // present moment and only the planet moves back.
      const double ex = x1 + (g.X - g.XP) + f * (sa.X - sg.X);
      const double ey = y1 + (g.Y - g.YP) + f * (sa.Y - sg.Y);
      const double ez = z1 + (g.Z - g.ZP) + f * (sa.Z - sg.Z);
      double r, b1, l1, b2, l2;
      CartesianToPolar(ex, ey, ez, r, b1, l1);
      CartesianToPolar(a.X, a.Y, a.Z, r, b2, l2);
      // One arcsecond leaves room for the approximations on both sides, such as a light time taken
      // from the uncorrected distance.
      EXPECT_LT(std::fabs(AngleDiff(l1, l2)) * 3600.0, 1.0) << k << " " << T;
      EXPECT_LT(std::fabs(b1 - b2) * 3600.0, 1.0) << k << " " << T;
      // Makes sure that the apparent mode changed something at all.
      EXPECT_NE(a.X, g.X);
    }
  }
}

TEST(EphemSunMoon, DistancesStayInRange) {
  // The start values lie outside the expected ranges, so the first sample replaces them. The Sun's
  // distance is in AU, the Moon's in Earth radii.
  double sMin = 9, sMax = 0, mMin = 99, mMax = 0;
  for (double T = -2.0; T < 1.0; T += 1.9 / 36525.0) {
    double L, B, R;
    SunPosition(T, L, B, R);
    sMin = std::min(sMin, R);
    sMax = std::max(sMax, R);
    ASSERT_GE(L, 0.0);
    ASSERT_LT(L, 360.0);
    MoonPosition(T, L, B, R);
    mMin = std::min(mMin, R);
    mMax = std::max(mMax, R);
    ASSERT_GE(L, 0.0);
    ASSERT_LT(L, 360.0);
  }
  EXPECT_GT(sMin, 0.98);
  EXPECT_LT(sMax, 1.02);
  EXPECT_GT(mMin, 55.0);
  EXPECT_LT(mMax, 64.0);
}

TEST(EphemSunMoon, ValuesAtJ2000) {
  // The published routines evaluated at J2000.0.
  double L, B, R;
  // The tolerances are one or two units of the last decimal given, so a small change in a
  // coefficient already shows.
  SunPosition(0.0, L, B, R);
  EXPECT_NEAR(L, 280.377465, 2e-6);
  EXPECT_NEAR(B, 0.000213, 1e-6);
  EXPECT_NEAR(R, 0.9833268, 1e-7);
  MoonPosition(0.0, L, B, R);
  EXPECT_NEAR(L, 223.318907, 2e-6);
  EXPECT_NEAR(B, 5.170921, 2e-6);
  EXPECT_NEAR(R, 63.0965, 1e-4);
}

TEST(EphemSunMoon, MoonEquatorialFollowsTheChain) {
  const double T = 0.123;
  double lambda, beta, r;
  MoonPosition(T, lambda, beta, r);
  double x, y, z;
  PolarToCartesian(lambda, beta, r, x, y, z);
  // The x axis points to the equinox, which the ecliptic and the equator share, so the rotation
  // takes y and z alone.
  RotateEclipticToEquator(T, y, z);
  double rr, dec0, ra0;
  // The angles come out with latitude before longitude, here declination before right ascension,
  // whereas MoonEquatorial returns right ascension first.
  CartesianToPolar(x, y, z, rr, dec0, ra0);
  double ra, dec, R;
  MoonEquatorial(T, ra, dec, R);
  EXPECT_NEAR(R, r, r * 1e-6);
  // Nutation moves the position by at most ~20 arcseconds.
  EXPECT_NEAR(AngleDiff(ra, ra0) * 3600.0, 0.0, 25.0);
  EXPECT_NEAR((dec - dec0) * 3600.0, 0.0, 25.0);
  // The hand-made chain leaves nutation out, so equal values would mean that MoonEquatorial did
  // not apply it.
  EXPECT_NE(ra, ra0);
}

TEST(EphemCoordinates, ArcTanAndPolarEdges) {
  // The arguments are y, then x. The origin has no direction and gives 0, which lets
  // CartesianToPolar take a zero vector.
  EXPECT_EQ(ArcTan2Deg(0.0, 0.0), 0.0);
  EXPECT_NEAR(ArcTan2Deg(1.0, -1.0), 135.0, 1e-12);
  EXPECT_NEAR(ArcTan2Deg(-1.0, -1.0), -135.0, 1e-12);
  EXPECT_NEAR(ArcTan2Deg(0.0, -1.0), 180.0, 1e-12);
  EXPECT_NEAR(ArcTan2Deg(-1.0, 0.0), -90.0, 1e-12);
  EXPECT_NEAR(ArcTan2Deg(2.0, 1.0), std::atan2(2.0, 1.0) * 57.29577951308232, 1e-12);
  double r, th, ph;
  CartesianToPolar(0, 0, 0, r, th, ph);
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(th, 0.0);
  EXPECT_EQ(ph, 0.0);
  // CartesianToPolar brings longitudes into the full circle, so the direction that ArcTan2Deg
  // gives as -90 is 270 here.
  CartesianToPolar(0, -2, 0, r, th, ph);
  EXPECT_NEAR(ph, 270.0, 1e-12);
  double x, y, z;
  PolarToCartesian(123.0, -33.0, 2.5, x, y, z);
  CartesianToPolar(x, y, z, r, th, ph);
  EXPECT_NEAR(r, 2.5, 1e-12);
  EXPECT_NEAR(th, -33.0, 1e-10);
  EXPECT_NEAR(ph, 123.0, 1e-10);
}

TEST(EphemCoordinates, FractionsAndRotation) {
  // FracPositive measures up from the next lower integer, so -0.25 gives 0.75, while FracPart
  // keeps the sign. The inputs are exact in binary, which is why plain equality holds.
  EXPECT_EQ(FracPositive(-0.25), 0.75);
  EXPECT_EQ(FracPositive(3.0), 0.0);
  EXPECT_EQ(FracPositive(-2.0), 0.0);
  EXPECT_EQ(FracPart(-0.25), -0.25);
  EXPECT_EQ(FracPart(2.75), 0.75);
  // The ecliptic pole goes to (0, -sin e, cos e) with e the mean obliquity.
  double y = 0.0, z = 1.0;
  RotateEclipticToEquator(0.0, y, z);
  EXPECT_NEAR(y, -SinDeg(23.43929111), 1e-12);
  EXPECT_NEAR(z, CosDeg(23.43929111), 1e-12);
}

TEST(EphemCoordinates, NutationAtJ2000) {
  // dpsi about -14.0", deps about -5.8" at J2000: the equinox point (1,0,0)
  // moves by dpsi cos e in y and dpsi sin e in z.
  double x = 1.0, y = 0.0, z = 0.0;
  NutationEquatorial(0.0, x, y, z);
  const double arc = 206264.8062;
  const double e = 0.4090928;
  // Dividing y by cos e and z by sin e recovers the same nutation in longitude from two
  // components; arc turns radians into arcseconds.
  EXPECT_NEAR(y * arc / std::cos(e), -14.031, 0.001);
  EXPECT_NEAR(z * arc / std::sin(e), -14.031, 0.001);
  // The vector is changed in place, so all three components are set again. From the pole, y takes
  // up the nutation in obliquity with its sign reversed, hence the minus below.
  x = 0.0, y = 0.0, z = 1.0;
  NutationEquatorial(0.0, x, y, z);
  EXPECT_NEAR(-y * arc, -5.767, 0.001);
}

}  // namespace
}  // namespace orva
