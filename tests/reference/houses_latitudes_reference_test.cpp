// House cusps at every latitude to 89 degrees north and south, in every system a chart keeps
// under the high-latitude rule of a running program: natal charts against Debian's Swiss
// Ephemeris, and the cusps of moved charts shifted from their MC.

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <string>

#include "core/aspects.h"
#include "core/chart.h"
#include "core/conv.h"
#include "core/houses.h"
#include "core/settings.h"
#include "core/spherical.h"
#include "core/timescale.h"
#include "viewer/sampling.h"
#include "viewer/techniques.h"

namespace orva {
namespace {

constexpr double Rad = 3.14159265358979323846 / 180.0;
constexpr double Arcsec = 1.0 / 3600.0;

double Dist(double a, double b) { return std::abs(AngleDifference(a, b)); }

// The ecliptic point of longitude lambda: its altitude and its hour angle (negative east).
void EclipticPointInTheSky(double lambda, double ramc, double eps, double phi, double& altitude,
                           double& hourAngle) {
  const double ra = std::atan2(std::sin(lambda * Rad) * std::cos(eps * Rad), std::cos(lambda * Rad)) / Rad;
  const double dec = std::asin(std::sin(eps * Rad) * std::sin(lambda * Rad));
  hourAngle = AngleDifference(0.0, ramc - ra);
  altitude = std::asin(std::sin(phi * Rad) * std::sin(dec) +
                       std::cos(phi * Rad) * std::cos(dec) * std::cos(hourAngle * Rad)) / Rad;
}

std::string Where(int system, double lat, double T, double at) {
  return "system " + std::to_string(system) + " lat " + std::to_string(lat) + " T " + std::to_string(T) + " at " +
         std::to_string(at);
}

// Once around the circle in increasing longitude; an empty house is allowed.
::testing::AssertionResult RunInOrder(const double* c) {
  double turns = 0.0;
  for (int k = 0; k < 12; ++k) {
    if (c[k] == Undefined) return ::testing::AssertionFailure() << "cusp " << k + 1 << " undefined";
    const double step = AngleDifference(c[k], c[(k + 1) % 12]);
    if (step < 0.0) return ::testing::AssertionFailure() << "cusp " << (k + 1) % 12 + 1 << " before cusp " << k + 1;
    turns += step;
  }
  if (std::abs(turns - 360.0) > 1e-9) return ::testing::AssertionFailure() << "the cusps turn " << turns;
  return ::testing::AssertionSuccess();
}

// Cusps 11, 12, 1, 2 and 3 east of the meridian (within the half turn after the MC), 5..9
// west of it.
::testing::AssertionResult OnTheirSides(const double* c, double mc) {
  for (int k : {11, 12, 1, 2, 3, 5, 6, 7, 8, 9}) {
    if ((k <= 3 || k >= 11) != (AngleDifference(mc, c[k - 1]) >= 0.0))
      return ::testing::AssertionFailure() << "cusp " << k << " " << c[k - 1] << " on the wrong side of MC " << mc;
  }
  return ::testing::AssertionSuccess();
}

// The system a chart takes under the rule of a running program (limit 66 degrees).
int SystemUsed(int system, double lat) {
  return std::abs(lat) > 66.0 && !(system >= 5 && system <= 9) ? HouseOneDayEastPoints : system;
}

// The reference's cusps of a system (letter), with the Topocentric cusps whose house circle
// crosses the ecliptic beyond the horizon put on the Ascendant or the Descendant: the house
// between is empty (the reference leaves them out of order).
void ReferenceCusps(char letter, double ramc, double lat, double eps, double* out) {
  double cusps[13], ascmc[10];
  swe_houses_armc(ramc, lat, eps, letter, cusps, ascmc);
  for (int k = 1; k <= 12; ++k) out[k - 1] = cusps[k];
  if (letter != 'T') return;
  const double asc = out[0], desc = out[6];
  for (int k : {2, 3, 11, 12}) {
    const bool beyond = k <= 3 ? AngleDifference(asc, out[k - 1]) < 0.0 : AngleDifference(out[k - 1], asc) < 0.0;
    if (beyond) {
      out[k - 1] = asc;
      out[(k + 5) % 12] = desc;
    }
  }
}

class HousesAtEveryLatitude : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { swe_set_ephe_path(const_cast<char*>(ORVA_SWE_EPHE_DIR)); }
  void SetUp() override {
    ResetSettings();
    UpdateSettings([](Settings& s) { s.PolarHouseMode = 1; });  // as the program starts
  }
  void TearDown() override { ResetSettings(); }
};

TEST_F(HousesAtEveryLatitude, ChartsKeepTheirCuspsInOrderAndOnTheirSides) {
  // Births at every whole degree of latitude, every hour of a day (the RAMC round the circle),
  // at the first, the present and the last years the program accepts.
  const char letters[] = {'T', 'P', 'R', 'C', 'K', 'A', 'D', 0, 0, 0, 'M'};
  int compared = 0, emptyHouses = 0;
  for (int system = 0; system <= 10; ++system) {
    UpdateSettings([system](Settings& s) { s.HouseSystem = static_cast<std::uint8_t>(system); });
    for (int year : {-2500, 2024, 3500}) {
      for (int lat = -89; lat <= 89; ++lat) {
        for (int hour = 0; hour < 24; ++hour) {
          ChartRecord c;
          c.Moment = {year, 6, 21, hour + 0.1730, 0.0, "", static_cast<double>(lat), 22.09, 0.0};
          c.Mask.fill(0);
          for (int i = 18; i <= 29; ++i) c.Mask[static_cast<std::size_t>(i)] = 1;
          ASSERT_TRUE(CalcChart(c, 0, Undefined));
          const double* cusps = &c.GeoLong[18];
          const double lon = SexagesimalToDecimal(22.09);
          const double ramc = 15.0 * LocalSiderealTime(c.T, lon);
          const double eps = TrueObliquity(c.T);
          const double mc = MidheavenAt(c.T, lon);
          const std::string where = Where(system, lat, c.T, ramc);
          ASSERT_TRUE(RunInOrder(cusps)) << where;
          const int used = SystemUsed(system, lat);
          if (used <= 4) {
            ASSERT_LT(Dist(cusps[9], mc), 1e-9) << where;
            ASSERT_TRUE(OnTheirSides(cusps, mc)) << where;
          } else if (used == HouseOneDayEastPoints) {
            // The East Points of a day: cusp k at the right ascension RAMC + 90 + 30 (k - 1).
            ASSERT_TRUE(OnTheirSides(cusps, cusps[9])) << where;
            ASSERT_LT(Dist(cusps[0], EastPointLongitude(ramc, eps)), 1e-6) << where;
          } else if (used == HouseEqualAscendant || used == HouseEqualEastPoint) {
            // Both begin on the eastern horizon's side: the rising point, the East Point.
            double altitude = 0.0, hourAngle = 0.0;
            EclipticPointInTheSky(cusps[0], ramc, eps, lat, altitude, hourAngle);
            ASSERT_LT(hourAngle, 0.0) << where;
            if (used == HouseEqualAscendant) {
              ASSERT_NEAR(altitude, 0.0, 1e-6) << where;
            }
          }
          if (used == HouseTopocentric && (Dist(cusps[1], cusps[0]) < 1e-12 || Dist(cusps[11], cusps[0]) < 1e-12))
            ++emptyHouses;
          const char letter = letters[used];
          if (letter == 0) continue;
          double reference[12];
          ReferenceCusps(letter, ramc, lat, eps, reference);
          const double tolerance = used == HousePlacidus ? 0.001 : Arcsec;  // the semi-arc search
          for (int k = 1; k <= 12; ++k)
            ASSERT_LT(Dist(cusps[k - 1], reference[k - 1]), tolerance) << where << " cusp " << k;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 40000);
  EXPECT_GT(emptyHouses, 0);  // the Topocentric near the limit has them
}

void SecondaryProgressionsWithTheSunsArc(TScan& s) {
  s.Params.Name = "progressions";
  s.Params.Kind = skTimeConversion;
  s.Params.TimeConvName = SimpleRatioName;
  s.Params.TimeConv = TimeConvByName(SimpleRatioName);
  s.Params.AdditionalR = 365.2422;
  s.Params.AdditionalI = 0;
  s.Params.TransitCoordFrom = 0;
  s.Params.CuspFromObj = 0;
  s.Maska = DefaultScanMask(s.Params);
}

TEST_F(HousesAtEveryLatitude, MovedChartsKeepTheirCuspsInOrderAndOnTheirSides) {
  // The angles moved by the Sun's arc from the natal MC (at 70 degrees north Placidus from the
  // MC 281.86 gave cusp 3 = cusp 11): in order, each on its side, the MC the shifted one.
  TScan scan(1);
  SecondaryProgressionsWithTheSunsArc(scan);
  ASSERT_TRUE(MaskNeedsHouses(scan.Maska));
  MomentRecord local;
  local.IYear = 2026;
  local.IMonth = 2;
  local.IDay = 10;
  local.DHNatal = 6.0;
  int checked = 0;
  for (int system = 0; system <= 10; ++system) {
    UpdateSettings([system](Settings& s) { s.HouseSystem = static_cast<std::uint8_t>(system); });
    for (int lat = -89; lat <= 89; lat += 1) {
      ChartRecord natal;
      // The hour of birth changes with the latitude, so that the natal RAMC goes round too.
      natal.Moment = {1982, 11, 3, (lat + 89) % 24 + 0.15, 0.0, "", static_cast<double>(lat), 30.19, 0.0};
      natal.Mask.fill(0);
      for (int o = 0; o <= 9; ++o) natal.Mask[static_cast<std::size_t>(o)] = 1;
      natal.Mask[18] = natal.Mask[27] = 1;
      ASSERT_TRUE(CalcChart(natal, 0, Undefined));
      auto computer = TechniqueFactory(scan, natal, local)();
      for (int years : {7, 23, 61}) {
        MovedPositions moved;
        moved.Clear();
        computer->ComputeAt(natal.T + years * TropicalYear * OneDay, moved);
        const double* cusps = &moved.longitude[18];
        const std::string where = Where(system, lat, natal.T, years);
        ASSERT_TRUE(RunInOrder(cusps)) << where;
        const int used = SystemUsed(system, lat);
        if (used <= 4) {
          const double arc = AngleDifference(natal.GeoLong[0], moved.longitude[0]);
          EXPECT_LT(Dist(cusps[9], natal.GeoLong[27] + arc), 1e-9) << where;
          ASSERT_TRUE(OnTheirSides(cusps, cusps[9])) << where;
        } else if (used == HouseOneDayEastPoints) {
          ASSERT_TRUE(OnTheirSides(cusps, cusps[9])) << where;
        }
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 11 * 179 * 3);
}

}  // namespace
}  // namespace orva
