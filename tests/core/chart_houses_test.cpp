#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "core/aspects.h"
#include "core/chart.h"
#include "core/conv.h"
#include "core/houses.h"
#include "core/settings.h"
#include "core/spherical.h"
#include "core/timescale.h"

namespace orva {
namespace {

constexpr double Rad = 3.14159265358979323846 / 180.0;

double Ang(double x, double y) {
  double a = std::atan2(y, x) / Rad;
  return a < 0 ? a + 360.0 : a;
}
double EclipticFromRA(double a, double eps) { return Ang(std::cos(eps * Rad) * std::cos(a * Rad), std::sin(a * Rad)); }
double Ascendant(double ramc, double eps, double phi) {
  const double a = (ramc + 90.0) * Rad;
  return Ang(std::cos(eps * Rad) * std::cos(a) - std::tan(phi * Rad) * std::sin(eps * Rad), std::sin(a));
}
double Dist(double a, double b) { return std::abs(AngleDifference(a, b)); }

class HousesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettings(); }
  void TearDown() override {
    ResetSettings();
    SetHighLatitudeChooser(nullptr);
  }
};

ChartRecord ChartAt(int y, int m, int d, double time, double zone, double lat, double lon) {
  ChartRecord c;
  c.Moment.IYear = y;
  c.Moment.IMonth = m;
  c.Moment.IDay = d;
  c.Moment.DHNatal = time;
  c.Moment.DGreen = zone;
  c.Moment.DLatitude = lat;
  c.Moment.DLongitude = lon;
  c.T = MomentToCenturies(c.Moment);
  return c;
}

TEST_F(HousesTest, QuadrantSystemsAgreeOnTheEquatorAndShareMcAndAscendant) {
  const double eps = 23.44;
  for (double ramc : {0.0, 17.5, 95.0, 181.0, 270.0, 333.3}) {
    HouseCusps equator[5];
    for (int s = 0; s <= 4; ++s) CuspsFromRamc(s, ramc, eps, 0.0, equator[s]);
    for (int k = 1; k <= 12; ++k) {
      const double expected = EclipticFromRA(ramc + CuspEquatorOffset(k), eps);
      for (int s = 0; s <= 4; ++s) {
        // Placidus: the semi-arc comes out up to 0.0005 degree short of 90.
        EXPECT_LT(Dist(equator[s][k - 1], expected), s == 1 ? 0.001 : 1e-9)
            << "system " << s << " cusp " << k << " ramc " << ramc;
      }
    }
    for (double phi : {-50.0, -20.0, 12.0, 40.0, 60.0}) {
      for (int s = 0; s <= 5; ++s) {
        HouseCusps c;
        CuspsFromRamc(s, ramc, eps, phi, c);
        EXPECT_LT(Dist(c[0], Ascendant(ramc, eps, phi)), s == 1 ? 0.001 : 1e-9) << s << " " << phi;
        if (s <= 4) {
          EXPECT_LT(Dist(c[9], EclipticFromRA(ramc, eps)), 1e-9) << s << " " << phi;
        }
      }
      HouseCusps m;
      CuspsFromRamc(HouseMorinus, ramc, eps, phi, m);
      EXPECT_LT(Dist(m[9], Ang(std::cos(ramc * Rad), std::cos(eps * Rad) * std::sin(ramc * Rad))), 1e-9);
    }
  }
}

TEST_F(HousesTest, PlacidusAndKochEndNearThePoles) {
  // Far beyond the polar circle the MC's ascensional difference does not
  // exist for most sidereal angles: Koch marks those cusps. The Placidus walk
  // finds its sign change there too, past 180 degrees; neither may loop.
  const auto start = std::chrono::steady_clock::now();
  int undefinedPlacidus = 0, undefinedKoch = 0;
  for (double phi : {67.0, 75.0, 85.0, 89.9, -80.0, 90.0}) {
    for (double ramc = 0.0; ramc < 360.0; ramc += 7.5) {
      HouseCusps p, k;
      CuspsFromRamc(HousePlacidus, ramc, 23.44, phi, p);
      CuspsFromRamc(HouseKoch, ramc, 23.44, phi, k);
      for (int i = 0; i < 12; ++i) {
        if (p[i] == Undefined) {
          ++undefinedPlacidus;
        } else {
          EXPECT_TRUE(p[i] >= 0.0 && p[i] < 720.0);
        }
        if (k[i] == Undefined) {
          ++undefinedKoch;
        } else {
          EXPECT_TRUE(k[i] >= 0.0 && k[i] < 360.0);
        }
      }
      // The MC needs no semi-arc, the Ascendant no ascensional difference.
      EXPECT_NE(p[9], Undefined);
      EXPECT_NE(p[3], Undefined);
      EXPECT_NE(k[0], Undefined);
      EXPECT_NE(k[6], Undefined);
      EXPECT_NE(k[9], Undefined);
      EXPECT_NE(k[3], Undefined);
    }
  }
  EXPECT_EQ(undefinedPlacidus, 0);
  EXPECT_GT(undefinedKoch, 0);
  EXPECT_EQ(PlacidusSemiArcSolve(0.0, 10.0, 1.0 / 3.0, std::nan("")), Undefined);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  // The walk's first sign change, also where it lies past 180 degrees (at
  // latitude 67 for about a third of the sidereal angles): a cusp there, not
  // a gap.
  const double r67 = std::tan(67.0 * Rad) * std::tan(23.44 * Rad);
  int past180 = 0;
  for (double ramc = 0.0; ramc < 360.0; ramc += 3.0) {
    for (double f : {-2.0 / 3.0, -1.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0}) {
      auto F = [&](double x) { return r67 * SinDeg(ramc + f * x) + CosDeg(x); };
      const double x = PlacidusSemiArcSolve(0.0, ramc, f, r67);
      ASSERT_NE(x, Undefined) << ramc << " " << f;
      EXPECT_LE(F(x) * F(x + 10.0 / 16384.0), 0.0) << ramc << " " << f;
      // No sign change before it on the walk's own 10-degree grid.
      for (double g = 0.0; g + 10.0 <= x; g += 10.0) EXPECT_GT(F(g) * F(g + 10.0), 0.0) << ramc << " " << f;
      if (x > 180.0) ++past180;
    }
  }
  EXPECT_GT(past180, 0);
  // f = 0 has no sign change where |r sin ramc| > 1: the walk gives up.
  EXPECT_EQ(PlacidusSemiArcSolve(0.0, 90.0, 0.0, 3.0), Undefined);

  // Below the limit every cusp exists.
  for (double ramc = 0.0; ramc < 360.0; ramc += 5.0) {
    HouseCusps p;
    CuspsFromRamc(HousePlacidus, ramc, 23.44, 66.0, p);
    for (double c : p) EXPECT_NE(c, Undefined);
  }
}

TEST_F(HousesTest, HighLatitudeRuleReplacesQuadrantSystemsOnlyAboveTheLimit) {
  HouseSettings hs;
  hs.System = HousePlacidus;
  hs.PolarMode = 1;
  EXPECT_EQ(EffectiveHouseSystem(hs, 66.0), HousePlacidus);
  EXPECT_EQ(EffectiveHouseSystem(hs, 66.0001), HouseOneDayEastPoints);
  EXPECT_EQ(EffectiveHouseSystem(hs, -66.0001), HouseOneDayEastPoints);
  hs.System = HouseEqualMC;
  EXPECT_EQ(EffectiveHouseSystem(hs, 70.0), HouseEqualMC);
  hs.System = HouseMorinus;
  EXPECT_EQ(EffectiveHouseSystem(hs, 70.0), HouseOneDayEastPoints);
  hs.PolarMode = 2;
  EXPECT_EQ(EffectiveHouseSystem(hs, 70.0), HouseMorinus);

  // The chart computation uses system 9 for that chart; the setting stays.
  UpdateSettings([](Settings& s) {
    s.HouseSystem = HousePlacidus;
    s.PolarHouseMode = 1;
  });
  const ChartRecord north = ChartAt(1990, 6, 1, 12.0, 0.0, 66.0001, 18.0);
  HouseCusps got, expected;
  CalcHouseCusps(north, got, north.T, 18.0, SexagesimalToDecimal(66.0001));
  HouseSettings nine;
  nine.System = HouseOneDayEastPoints;
  CalcHouseCusps(north, expected, north.T, 18.0, SexagesimalToDecimal(66.0001), nine);
  for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(got[i], expected[i]);
  EXPECT_EQ(CurrentSettings()->HouseSystem, HousePlacidus);
}

int ChooseSolar(int) { return HouseSolar; }
int Cancel(int) { return -1; }

TEST_F(HousesTest, AskingModeTakesTheChoiceOrKeepsTheSystemOnCancel) {
  UpdateSettings([](Settings& s) { s.HouseSystem = HouseKoch; });
  HouseSettings hs;
  hs.System = HouseKoch;
  hs.PolarMode = 0;
  // No question installed: nothing changes.
  EXPECT_EQ(EffectiveHouseSystem(hs, 70.0), HouseKoch);
  SetHighLatitudeChooser(&Cancel);
  EXPECT_EQ(EffectiveHouseSystem(hs, 70.0), HouseKoch);
  SetHighLatitudeChooser(&ChooseSolar);
  // Never asked from another thread (a window cannot open there).
  std::thread([&] { EXPECT_EQ(EffectiveHouseSystem(hs, 70.0), HouseKoch); }).join();
  EXPECT_EQ(EffectiveHouseSystem(hs, 70.0), HouseSolar);
  EXPECT_EQ(CurrentSettings()->HouseSystem, HouseSolar);

  // Settings taken for a calculation keep their own system when nothing is
  // chosen, whatever the program-wide one is by then.
  HouseSettings taken;
  taken.System = HouseRegiomontanus;
  taken.PolarMode = 0;
  SetHighLatitudeChooser(&Cancel);
  EXPECT_EQ(EffectiveHouseSystem(taken, 70.0), HouseRegiomontanus);
  SetHighLatitudeChooser(nullptr);
  EXPECT_EQ(EffectiveHouseSystem(taken, 70.0), HouseRegiomontanus);
}

TEST_F(HousesTest, MomentSystemsAndTheirFromMcForms) {
  const ChartRecord c = ChartAt(2001, 3, 21, 5.3, 3.0, 55.45, 37.35);
  const double lat = SexagesimalToDecimal(55.45), lon = SexagesimalToDecimal(37.35);
  const double eps = TrueObliquity(c.T);
  const double ramc = 15.0 * LocalSiderealTime(c.T, lon);
  const double mc = EclipticFromRA(ramc, eps);

  HouseSettings hs;
  HouseCusps nine, fromMc, eq;
  hs.System = HouseOneDayEastPoints;
  CalcHouseCusps(c, nine, c.T, lon, lat, hs);
  CalcHouseCuspsFromMC(fromMc, mc, 0.0, c.T, lon, lat, HouseOneDayEastPoints);
  for (int k = 1; k <= 12; ++k) {
    // Twelve East Points one twelfth of a sidereal day apart, in both forms.
    EXPECT_LT(Dist(nine[k - 1], fromMc[k - 1]), 1e-4) << k;
    if (k > 1) {
      EXPECT_GT(Dist(fromMc[k - 1], fromMc[k - 2]), 20.0) << k;
    }
  }
  hs.System = HouseEqualEastPoint;
  CalcHouseCusps(c, eq, c.T, lon, lat, hs);
  EXPECT_LT(Dist(eq[0], nine[0]), 1e-9);
  EXPECT_LT(Dist(eq[3], eq[0] + 90.0), 1e-9);

  // Unreduced cusps from the moment, reduced ones from the MC.
  ChartRecord sunny = c;
  sunny.GeoLong[0] = 350.0;
  hs.System = HouseSolar;
  HouseCusps solar;
  CalcHouseCusps(sunny, solar, c.T, lon, lat, hs);
  EXPECT_DOUBLE_EQ(solar[1], 380.0);
  for (int s = 0; s <= 10; ++s) {
    HouseCusps r;
    CalcHouseCuspsFromMC(r, 355.0, 350.0, c.T, lon, lat, s);
    for (double x : r) EXPECT_TRUE(x >= 0.0 && x < 360.0) << s;
  }
  HouseCusps six;
  CalcHouseCuspsFromMC(six, 100.0, 0.0, c.T, lon, lat, HouseEqualMC);
  EXPECT_DOUBLE_EQ(six[9], 100.0);
  EXPECT_DOUBLE_EQ(six[0], 190.0);
  // Solar houses without a Sun have no cusps.
  HouseCusps none;
  CalcHouseCusps(c, none, c.T, lon, lat, hs);
  EXPECT_EQ(none[0], Undefined);
}

ChartRecord WithCusps(std::initializer_list<double> cusps) {
  ChartRecord c;
  int k = 1;
  for (double x : cusps) c.GeoLong[CuspObject(k++)] = x;
  return c;
}

TEST_F(HousesTest, KochFromMcKeepsTheMcAndIcAboveThePolarLimit) {
  // Above 90 - eps the MC's ascensional difference is missing for most MCs; the given MC and
  // its IC still stand, with the Ascendant and Descendant; the other cusps stay Undefined.
  int withoutDifference = 0;
  for (double lat : {67.0, 70.0, 80.0, -75.0, 89.9}) {
    for (double mc : {0.0, 45.0, 100.0, 200.0, 315.0}) {
      HouseCusps c;
      CalcHouseCuspsFromMC(c, mc, 10.0, 0.9, 0.0, lat, HouseKoch);
      EXPECT_NEAR(AngleDifference(mc, c[9]), 0.0, 1e-9) << lat << " " << mc;
      EXPECT_NEAR(AngleDifference(mc + 180.0, c[3]), 0.0, 1e-9) << lat << " " << mc;
      EXPECT_NE(c[0], Undefined) << lat << " " << mc;
      EXPECT_NE(c[6], Undefined) << lat << " " << mc;
      if (c[1] == Undefined) {
        ++withoutDifference;
        for (int k : {2, 3, 5, 6, 8, 9, 11, 12}) EXPECT_EQ(c[k - 1], Undefined) << k;
      }
    }
  }
  EXPECT_GT(withoutDifference, 10);
}

TEST_F(HousesTest, HouseOfLongitude) {
  const ChartRecord c = WithCusps({10, 40, 70, 100, 130, 160, 190, 220, 250, 280, 310, 340});
  EXPECT_TRUE(CuspsDefined(c));
  EXPECT_EQ(HouseOfLongitude(c, 10.0), 1);
  EXPECT_EQ(HouseOfLongitude(c, 40.0), 1);  // on cusp 2: house 1
  EXPECT_EQ(HouseOfLongitude(c, 41.0), 2);
  EXPECT_EQ(HouseOfLongitude(c, 355.0), 12);
  EXPECT_EQ(HouseOfLongitude(c, 365.0), 12);
  EXPECT_EQ(HouseOfLongitude(ChartRecord{}, 10.0), 0);

  // By signs: the first house whose cusp lies in the sign; none for an
  // intercepted sign.
  const ChartRecord wide = WithCusps({5, 20, 70, 100, 130, 160, 185, 200, 250, 280, 310, 340});
  EXPECT_EQ(HouseOfLongitudeInArray(wide.GeoLong, 25.0, 1), 1);
  EXPECT_EQ(HouseOfLongitudeInArray(wide.GeoLong, 45.0, 1), 0);
  EXPECT_EQ(HouseOfLongitudeInArray(wide.GeoLong, 45.0, 0), 2);
  EXPECT_EQ(HouseOfLongitudeInArray(wide.GeoLong, 45.0, 7), 0);
}

TEST_F(HousesTest, HouseDegreeToLongitude) {
  const ChartRecord c = WithCusps({350, 20, 40, 100, 130, 160, 170, 200, 220, 280, 310, 340});
  EXPECT_DOUBLE_EQ(HouseDegreeToLongitude(c, 0.0), 350.0);
  EXPECT_DOUBLE_EQ(HouseDegreeToLongitude(c, 45.0), 30.0);
  EXPECT_DOUBLE_EQ(HouseDegreeToLongitude(c, 15.0), 5.0);  // across 0 Aries
  EXPECT_EQ(HouseDegreeToLongitude(ChartRecord{}, 45.0), Undefined);
  ChartRecord gap = c;
  gap.GeoLong[CuspObject(3)] = Undefined;
  EXPECT_EQ(HouseDegreeToLongitude(gap, 45.0), Undefined);
}

// Altitude above the horizon and hour angle (-180..180, negative east) of the ecliptic point of
// longitude lambda, for the sidereal angle ramc at latitude phi.
struct SkyPlace {
  double altitude, hourAngle;
};
SkyPlace EclipticPointInTheSky(double lambda, double ramc, double eps, double phi) {
  const double ra = Ang(std::cos(lambda * Rad), std::sin(lambda * Rad) * std::cos(eps * Rad));
  const double dec = std::asin(std::sin(eps * Rad) * std::sin(lambda * Rad));
  const double h = AngleDifference(0.0, ramc - ra);
  const double sinAlt = std::sin(phi * Rad) * std::sin(dec) + std::cos(phi * Rad) * std::cos(dec) * std::cos(h * Rad);
  return {std::asin(sinAlt) / Rad, h};
}

// Cusps that run once around the circle in increasing longitude (an empty house allowed).
::testing::AssertionResult RunInOrder(const HouseCusps& c) {
  double turns = 0.0;
  for (int k = 0; k < 12; ++k) {
    if (c[k] == Undefined) return ::testing::AssertionFailure() << "cusp " << k + 1 << " undefined";
    const double step = AngleDifference(c[k], c[(k + 1) % 12]);
    if (step < 0.0) return ::testing::AssertionFailure() << "cusp " << k + 2 << " " << step << " before cusp " << k + 1;
    turns += step;
  }
  if (std::abs(turns - 360.0) > 1e-9) return ::testing::AssertionFailure() << "cusps turn " << turns;
  return ::testing::AssertionSuccess();
}

// Cusps 11, 12, 1, 2 and 3 east of the meridian, 5..9 west of it, cusp 10 the MC.
::testing::AssertionResult OnTheirSides(const HouseCusps& c, double ramc, double eps) {
  const double mc = EclipticFromRA(ramc, eps);
  if (Dist(c[9], mc) > 1e-9) return ::testing::AssertionFailure() << "cusp 10 " << c[9] << " MC " << mc;
  for (int k : {11, 12, 1, 2, 3, 5, 6, 7, 8, 9}) {
    const double east = AngleDifference(mc, c[k - 1]);
    if ((k <= 3 || k >= 11) != (east >= 0.0)) return ::testing::AssertionFailure() << "cusp " << k << " on the wrong side";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(HousesTest, TopocentricCuspsRunInOrderUpToThePolarLimit) {
  // From about 64.8 degrees on, cusps 2, 6, 8 or 12 came out 180 degrees off for part of the
  // sidereal day. At every latitude up to the limit of the high-latitude rule, and at the
  // obliquities of the years 3500, 2000 and 2500 BC, the cusps run in order, each on its own
  // side, and the houses 7..12 hold exactly the points of the ecliptic above the horizon.
  for (double eps : {23.24, 23.44, 23.98}) {
    for (double phi : {50.0, 64.75, 65.0, 65.35, 65.7, 66.0, -65.0, -66.0}) {
      int misplaced = 0;
      for (int step = 0; step < 1440; ++step) {
        const double ramc = step * 0.25;
        HouseCusps c;
        CuspsFromRamc(HouseTopocentric, ramc, eps, phi, c);
        ASSERT_TRUE(RunInOrder(c)) << "eps " << eps << " lat " << phi << " ramc " << ramc;
        ASSERT_TRUE(OnTheirSides(c, ramc, eps)) << "eps " << eps << " lat " << phi << " ramc " << ramc;
        ASSERT_LT(Dist(c[0], Ascendant(ramc, eps, phi)), 1e-9);
        if (step % 8 != 0) continue;
        ObjectTable t = UndefinedObjects();
        for (int k = 1; k <= 12; ++k) t[CuspObject(k)] = ModReal(360, c[k - 1]);
        for (double lambda = 0.25; lambda < 360.0; lambda += 2.0) {
          const double altitude = EclipticPointInTheSky(lambda, ramc, eps, phi).altitude;
          if (std::abs(altitude) < 1e-6) continue;
          const int house = HouseOfLongitudeInArray(t, lambda, 0);
          if ((house >= 7) != (altitude > 0.0)) ++misplaced;
        }
      }
      EXPECT_EQ(misplaced, 0) << "eps " << eps << " lat " << phi;
    }
  }

  // The chart of the report: cusp 2 came out at 262.63, between the Descendant and cusp 9.
  const ChartRecord c = ChartAt(2024, 3, 20, 6.3, 1.0, 65.35, 22.09);
  HouseSettings hs;
  hs.System = HouseTopocentric;
  HouseCusps cusps;
  CalcHouseCusps(c, cusps, c.T, SexagesimalToDecimal(22.09), SexagesimalToDecimal(65.35), hs);
  for (double& x : cusps) x = ModReal(360, x);
  EXPECT_TRUE(RunInOrder(cusps));
  EXPECT_NEAR(cusps[0], 85.3478, 1e-3);
  EXPECT_NEAR(cusps[2], 91.3305, 1e-3);
  EXPECT_TRUE(cusps[1] >= cusps[0] && cusps[1] <= cusps[2]) << cusps[1];
}

TEST_F(HousesTest, DayOrNightAndThePartOfFortuneFollowTheTopocentricHorizon) {
  // The Sun in houses 7..12 is above the horizon, and the Part of Fortune takes the formula of
  // the day or of the night by it, also where the house circles of cusps 2 and 12 meet the
  // ecliptic beyond the horizon.
  UpdateSettings([](Settings& s) {
    s.HouseSystem = HouseTopocentric;
    s.FortuneNightFlag = 1;
  });
  int days = 0, nights = 0;
  for (int month : {3, 6, 9, 12}) {
    for (int minutes = 0; minutes < 24 * 60; minutes += 7) {
      ChartRecord c = ChartAt(2024, month, 20, minutes / 60 + (minutes % 60) / 100.0, 0.0, 65.45, 22.09);
      c.Mask.fill(0);
      c.Mask[35] = 1;
      ASSERT_TRUE(CalcChart(c, 0, Undefined));
      const double ramc = 15.0 * LocalSiderealTime(c.T, SexagesimalToDecimal(22.09));
      const SkyPlace sun = EclipticPointInTheSky(c.GeoLong[0], ramc, TrueObliquity(c.T), SexagesimalToDecimal(65.45));
      if (std::abs(sun.altitude) < 1e-3) continue;
      const bool day = sun.altitude > 0.0;
      EXPECT_EQ(IsDayChart(c), day) << month << " " << minutes;
      const double a = c.GeoLong[18], moon = c.GeoLong[1], s = c.GeoLong[0];
      EXPECT_NEAR(Dist(c.GeoLong[35], day ? a + moon - s : a - moon + s), 0.0, 1e-9) << month << " " << minutes;
      ++(day ? days : nights);
    }
  }
  EXPECT_GT(days, 200);
  EXPECT_GT(nights, 200);
}

TEST_F(HousesTest, EqualHousesBeginAtTheRisingPointOfTheEcliptic) {
  // Within the polar circle the Ascendant's formula gives the setting point for part of the
  // sidereal day; the equal houses begin at the point on the eastern horizon at any latitude.
  for (double phi : {0.0, 45.0, 66.0, 66.6, 69.0, 75.0, 80.0, 85.0, 89.0, -69.0, -80.0, -89.0}) {
    for (double ramc = 0.1; ramc < 360.0; ramc += 0.5) {
      HouseCusps c;
      CuspsFromRamc(HouseEqualAscendant, ramc, 23.44, phi, c);
      const SkyPlace asc = EclipticPointInTheSky(c[0], ramc, 23.44, phi);
      ASSERT_NEAR(asc.altitude, 0.0, 1e-7) << phi << " " << ramc;
      ASSERT_LT(asc.hourAngle, 0.0) << "the Ascendant sets: lat " << phi << " ramc " << ramc;
      ASSERT_TRUE(RunInOrder(c));
      for (int k = 2; k <= 12; ++k) ASSERT_NEAR(Dist(c[k - 1], c[0] + 30.0 * (k - 1)), 0.0, 1e-9);
    }
  }
}

TEST_F(HousesTest, CuspsFromAnMcTakeTheHighLatitudeRuleOfTheChart) {
  // At 70 degrees north Placidus from the MC 281.86 gave cusp 3 = cusp 11 and cusp 5 = cusp 9,
  // and Koch the Ascendant at 131.65 where Placidus had 311.66. A moved chart takes the system
  // its chart takes: above the limit, with the rule of a running program, system 9.
  HouseSettings hs;
  hs.PolarMode = 1;
  struct Case {
    int system, mode;
    double latitude;
    int expected;
  };
  const Case cases[] = {
      {HousePlacidus, 1, 70.0, HouseOneDayEastPoints},  {HouseKoch, 1, -70.0, HouseOneDayEastPoints},
      {HouseTopocentric, 1, 66.0001, HouseOneDayEastPoints}, {HouseMorinus, 1, 80.0, HouseOneDayEastPoints},
      {HousePlacidus, 1, 66.0, HousePlacidus},          {HouseEqualAscendant, 1, 80.0, HouseEqualAscendant},
      {HouseEqualMC, 1, 80.0, HouseEqualMC},            {HouseSolar, 1, 80.0, HouseSolar},
      {HousePlacidus, 2, 70.0, HousePlacidus},          {HousePlacidus, 0, 70.0, HousePlacidus},
  };
  SetHighLatitudeChooser(&ChooseSolar);  // a moved chart never asks
  for (const Case& k : cases) {
    hs.System = k.system;
    hs.PolarMode = k.mode;
    EXPECT_EQ(FromMcHouseSystem(hs, k.latitude), k.expected) << k.system << " " << k.mode << " " << k.latitude;
  }
  EXPECT_EQ(CurrentSettings()->HouseSystem, 0);

  const double T = DateToCenturies(2024, 3, 20, 5.5);
  const double eps = TrueObliquity(T);
  for (int system : {HousePlacidus, HouseKoch}) {
    hs.System = system;
    hs.PolarMode = 1;
    for (double lat : {70.0, -70.0}) {
      HouseCusps c;
      CalcHouseCuspsFromMC(c, 281.86, 300.0, T, 22.0, lat, FromMcHouseSystem(hs, lat));
      EXPECT_TRUE(RunInOrder(c)) << system << " " << lat;
      EXPECT_LT(Dist(c[9], 281.86), 0.01);  // system 9 steps by twelfths of its own day
      EXPECT_TRUE(OnTheirSides(c, EclipticPointRA(c[9], eps), eps)) << system << " " << lat;
    }
  }
}

TEST_F(HousesTest, TopocentricCuspOfTheFirstHouseIsTheAscendant) {
  for (double phi : {-60.0, -10.0, 0.0, 33.0, 64.0}) {
    for (double ramc : {0.0, 45.0, 200.0}) {
      double c = 0.0;
      TopocentricCusp(1, c, phi * Rad, 23.44 * Rad, ramc * Rad);
      EXPECT_LT(Dist(c / Rad, Ascendant(ramc, 23.44, phi)), 1e-9);
      TopocentricCusp(4, c, phi * Rad, 23.44 * Rad, ramc * Rad);
      EXPECT_LT(Dist(c / Rad, EclipticFromRA(ramc, 23.44) + 180.0), 1e-9);
    }
  }
}

}  // namespace
}  // namespace orva

namespace orva {

// The calendar reads the last fraction of a second of a day as 0h of the next day; the
// cusps must follow the sidereal clock there and not fall back by that fraction.
TEST(HousesMidnight, CuspsRunOnThroughMidnight) {
  const ChartRecord c = ChartAt(2023, 5, 17, 0.0, 0.0, 55.45, 37.35);
  const double midnight = DateToCenturies(2023, 5, 17, 24.0);
  for (int system : {HousePlacidus, HouseEqualMC}) {
    HouseSettings hs;
    hs.System = system;
    HouseCusps before, at, after;
    CalcHouseCusps(c, before, midnight - 1.0 * OneSecond, 37.5, 55.5, hs);
    CalcHouseCusps(c, at, midnight - 0.1 * OneSecond, 37.5, 55.5, hs);
    CalcHouseCusps(c, after, midnight + 1.0 * OneSecond, 37.5, 55.5, hs);
    for (int k : {9}) {  // the MC, which needs no search
      // Over two seconds the cusps move linearly to far below an arc second.
      const double expected = AngleDifference(before[k], after[k]) * 0.45;
      EXPECT_NEAR(AngleDifference(before[k], at[k]) * 3600.0, expected * 3600.0, 0.1)
          << "system " << system;
    }
  }
}

}  // namespace orva
