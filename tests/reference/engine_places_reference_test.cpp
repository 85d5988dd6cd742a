// Where the techniques compute against the Swiss Ephemeris and hand-worked values: the
// topocentric Moon with and without the topocentric correction, transits at the local place,
// return charts at the local place, the return kinds of the support chart, and the moving
// point through the houses in a sampling.

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>

#include "core/chart.h"
#include "core/conv.h"
#include "core/houses.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "viewer/sampling.h"
#include "viewer/supportchart.h"
#include "viewer/techniques.h"

namespace orva {
namespace {

double Arcsec(double a, double b) { return std::fabs(AngleDifference(a, b)) * 3600.0; }

// Julian Days of a moment, in Universal Time and in ephemeris time by the program's Delta T
// (so that the series, not the Delta T, are compared).
double JdUt(double T) { return T * 36525.0 + 2415020.0; }
double JdEt(double T) { return (T + DeltaT(T)) * 36525.0 + 2415020.0; }

struct Place {
  double lat, lon;  // decimal degrees
};

// Apparent longitude and latitude of a body, geocentric or seen from the place.
void SwePosition(int body, double T, const Place* topo, double& lon, double& lat) {
  int flags = SEFLG_SWIEPH;
  if (topo) {
    swe_set_topo(topo->lon, topo->lat, 0.0);
    flags |= SEFLG_TOPOCTR;
  }
  double xx[6];
  char err[AS_MAXCH] = "";
  swe_calc(JdEt(T), body, flags, xx, err);
  lon = xx[0];
  lat = xx[1];
}

double SweLongitude(int body, double T) {
  double lon = 0, lat = 0;
  SwePosition(body, T, nullptr, lon, lat);
  return lon;
}

// MC and Ascendant of a moment at a place.
void SweAngles(double T, const Place& p, double& mc, double& asc) {
  double cusps[13], ascmc[10];
  swe_houses(JdUt(T), p.lat, p.lon, 'P', cusps, ascmc);
  asc = ascmc[0];
  mc = ascmc[1];
}

MomentRecord MomentAt(double T, const Place& p, double zone) {
  MomentRecord m;
  m.DGreen = zone;
  m.DLatitude = DecimalToSexagesimal(p.lat);
  m.DLongitude = DecimalToSexagesimal(p.lon);
  CenturiesToMoment(m, T);
  return m;
}

class EnginePlacesReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { swe_set_ephe_path(const_cast<char*>(ORVA_SWE_EPHE_DIR)); }
  void SetUp() override {
    ResetSettings();
    // Apparent positions with light time, as the reference gives them.
    UpdateSettings([](Settings& s) { s.LightTimeFlag = 1; });
  }
  void TearDown() override { ResetSettings(); }
};

const Place Moscow{55.75, 37.6167};
const Place CapeTown{-33.9167, 18.4167};
const Place Reykjavik{64.1333, -21.9333};

TEST_F(EnginePlacesReference, TopocentricMoonWithTheCorrectionOffAndOn) {
  // The Moon's parallax is up to a degree: every value compared here depends on the place.
  double largestShift = 0;
  for (int flag : {0, 1}) {
    UpdateSettings([flag](Settings& s) { s.TopocentricFlag = static_cast<std::uint8_t>(flag); });
    for (const Place& p : {Moscow, CapeTown, Reykjavik}) {
      for (double T : {0.9, 1.0371, 1.1215, 1.2662}) {
        SCOPED_TRACE(testing::Message() << "flag " << flag << " lat " << p.lat << " T " << T);
        ChartRecord c;
        c.Moment = MomentAt(T, p, 3.0);
        c.T = T;
        c.Mask.fill(0);
        c.Mask[0] = c.Mask[1] = 1;
        ASSERT_TRUE(CalcChart(c, 1, Undefined));
        double geoLon, geoLat, topoLon, topoLat;
        SwePosition(SE_MOON, T, nullptr, geoLon, geoLat);
        SwePosition(SE_MOON, T, &p, topoLon, topoLat);
        largestShift = std::max(largestShift, Arcsec(geoLon, topoLon));
        EXPECT_LT(Arcsec(c.TopoMoonLong, topoLon), 40.0);
        EXPECT_LT(std::fabs(c.TopoMoonLat - topoLat) * 3600.0, 40.0);
        if (flag == 1) {
          // The chart's Moon is the topocentric one, the Sun as well.
          EXPECT_EQ(c.GeoLong[1], c.TopoMoonLong);
          double sunLon, sunLat;
          SwePosition(SE_SUN, T, &p, sunLon, sunLat);
          EXPECT_LT(Arcsec(c.GeoLong[0], sunLon), 5.0);
        } else {
          EXPECT_LT(Arcsec(c.GeoLong[1], geoLon), 20.0);
          EXPECT_LT(std::fabs(c.GeoLat[1] - geoLat) * 3600.0, 20.0);
        }
      }
    }
  }
  EXPECT_GT(largestShift, 1800.0);
}

ChartRecord Natal() {
  ChartRecord c;
  c.Moment = {1982, 11, 3, 14.25, 3.0, "", 59.57, 30.19, 0.0};  // Saint Petersburg
  c.Mask.fill(0);
  for (int o = 0; o <= 9; ++o) c.Mask[static_cast<std::size_t>(o)] = 1;
  for (int o = 18; o <= 29; ++o) c.Mask[static_cast<std::size_t>(o)] = 1;
  CalcChart(c, 0, Undefined);
  return c;
}

// The main window's TMin moment: Moscow, zone +3.
MomentRecord Local(double T) { return MomentAt(T, Moscow, 3.0); }

const Place NatalPlace{SexagesimalToDecimal(59.57), SexagesimalToDecimal(30.19)};

TEST_F(EnginePlacesReference, TransitsAtTheLocalOrTheNatalPlace) {
  // Transits with TransitCoordFrom 1 (and no cusp shift) compute their angles and the Moon at
  // the local place; with 0 at the natal place.
  UpdateSettings([](Settings& s) {
    s.TopocentricFlag = 1;
    s.HouseSystem = HousePlacidus;
  });
  const ChartRecord natal = Natal();
  const double t1 = DateToCenturies(2026, 2, 10, 3.0);
  struct Case { int coordFrom; Place at; };
  for (const Case& c : {Case{1, Moscow}, Case{0, NatalPlace}}) {
    TScan s(1);
    s.Params.Name = "t";
    s.Params.Kind = skTimeConversion;
    s.Params.TimeConvName = SimpleRatioName;
    s.Params.TimeConv = TimeConvByName(SimpleRatioName);
    s.Params.AdditionalR = 1.0;
    s.Params.AdditionalI = 0;
    s.Params.TransitCoordFrom = c.coordFrom;
    s.Params.CuspFromObj = -1;
    s.Maska = DefaultScanMask(s.Params);
    s.Maska[1] = s.Maska[18] = s.Maska[27] = 1;
    auto computer = TechniqueFactory(s, natal, Local(t1))();
    for (int k = 0; k < 6; ++k) {
      const double t = t1 + k * 0.37 * OneDay;
      SCOPED_TRACE(testing::Message() << "TransitCoordFrom " << c.coordFrom << " sample " << k);
      MovedPositions pos;
      pos.Clear();
      computer->ComputeAt(t, pos);
      double mc, asc, moonLon, moonLat;
      SweAngles(t, c.at, mc, asc);
      SwePosition(SE_MOON, t, &c.at, moonLon, moonLat);
      EXPECT_LT(Arcsec(pos.longitude[27], mc), 30.0);
      EXPECT_LT(Arcsec(pos.longitude[18], asc), 60.0);
      EXPECT_LT(Arcsec(pos.longitude[1], moonLon), 40.0);
    }
  }
}

TEST_F(EnginePlacesReference, ReturnChartsAtTheLocalOrTheNatalPlace) {
  // A solar return: the moment where the reference's Sun is back at the natal Sun, and the
  // return chart's angles at the local place (SupportChartUsesLocalChart 1) or the natal one.
  const ChartRecord natal = Natal();
  const double t = DateToCenturies(2026, 2, 10, 3.0);
  struct Case { int usesLocal; Place at; };
  for (const Case& c : {Case{1, Moscow}, Case{0, NatalPlace}}) {
    SCOPED_TRACE(c.usesLocal);
    SupportChartBuilder builder(1, c.usesLocal);
    ChartRecord support;
    ASSERT_TRUE(builder.Build(natal, Local(t), t, support));
    EXPECT_LT(support.T, t);
    EXPECT_GT(support.T, t - 366 * OneDay);
    EXPECT_LT(Arcsec(SweLongitude(SE_SUN, support.T), natal.GeoLong[0]), 5.0);
    double mc, asc;
    SweAngles(support.T, c.at, mc, asc);
    EXPECT_LT(Arcsec(support.GeoLong[27], mc), 30.0);
    EXPECT_LT(Arcsec(support.GeoLong[18], asc), 60.0);
  }
}

// The quantity of a return kind by the reference: tropical longitudes from it, the program's
// own ayanamsa for the sidereal kinds (its table is compared elsewhere).
double SweQuantity(int kind, double T) {
  switch (kind) {
    case 2: return ModReal(360, SweLongitude(SE_SUN, T) - Ayanamsa(T));
    case 4: return ModReal(360, SweLongitude(SE_MOON, T) - SweLongitude(SE_SUN, T));
    case 6: return SweLongitude(SE_MERCURY, T);
    case 7: return ModReal(360, SweLongitude(SE_MERCURY, T) - Ayanamsa(T));
    case 8: return SweLongitude(SE_VENUS, T);
    case 9: return ModReal(360, SweLongitude(SE_VENUS, T) - Ayanamsa(T));
    default: return Undefined;
  }
}

TEST_F(EnginePlacesReference, ReturnKindsFindTheLastReturnBeforeTheSample) {
  UpdateSettings([](Settings& s) { s.TopocentricFlag = 0; });
  const ChartRecord natal = Natal();
  for (int kind : {2, 4, 6, 7, 8, 9}) {
    for (double t : {DateToCenturies(2026, 2, 10, 3.0), DateToCenturies(2031, 8, 1, 17.5)}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " T " << t);
      SupportChartBuilder builder(kind, 0);
      ChartRecord support;
      ASSERT_TRUE(builder.Build(natal, Local(t), t, support));
      const double found = support.T;
      ASSERT_LE(found, t - OneDay / 2880);
      // At the return the quantity has its natal value ...
      const double target = SweQuantity(kind, natal.T);
      EXPECT_LT(Arcsec(SweQuantity(kind, found), target), 40.0);
      // ... and it does not come back to it again before the sample.
      double previous = AngleDifference(target, SweQuantity(kind, found + OneDay / 1440));
      for (double x = found + OneDay / 24; x < t - OneDay / 2880; x += OneDay / 24) {
        const double d = AngleDifference(target, SweQuantity(kind, x));
        ASSERT_FALSE(previous * d < 0 && std::fabs(previous - d) < 180.0)
            << "a later return near " << x;
        previous = d;
      }
    }
  }
}

TEST_F(EnginePlacesReference, MovingPointThroughTheHousesInASampling) {
  // A point that starts on cusp 1 and moves one house a year meets natal cusp 2 after one
  // tropical year and cusp 4 after three: the culminations of its conjunctions with them.
  const ChartRecord natal = Natal();
  TScan mp(1);
  mp.Params.Name = "mp";
  mp.Params.Kind = skMovingPoint;
  mp.Params.MPKind = 1;
  mp.Params.MPBeginHouse = 1;
  mp.Params.MPDegrPerYear = 30.0;
  mp.Maska = DefaultScanMask(mp.Params);
  mp.Aspects = ElementSet{1};
  mp.Situation = ElementSet{1};
  for (auto& row : mp.ScanOrbTable)
    for (double& cell : row) cell = 2.0;
  ChartRecord natalLines = natal;
  natalLines.Mask.fill(0);
  natalLines.Mask[19] = natalLines.Mask[21] = 1;  // cusps 2 and 4
  const double year = TropicalYear * OneDay;
  SamplingGrid grid;
  std::string error;
  ASSERT_TRUE(MakeSamplingGrid(natal.T + 0.5 * year, natal.T + 3.5 * year, TimeStepIndexOf("1d"), grid, error));
  LineList lines;
  ASSERT_TRUE(CalculateHistory({TechniqueJob{LineSetupOf(mp), TechniqueFactory(mp, natal, natal.Moment)}},
                               NatalPointsOf(natalLines), grid, ProgramAspectMeasure(), nullptr, lines));
  int checked = 0;
  for (const auto& line : lines) {
    if (line->params.kind != LineKind::lkNatal) continue;
    const int cusp = line->params.natalObject - 17;
    for (const auto& e : line->Events()) {
      if (e.kind != EventKind::ekCulmination) continue;
      // The point changes speed at the cusp (the houses differ in size), so the crossing
      // interpolated between the daily samples around it is exact only to within their step.
      EXPECT_NEAR((e.T - natal.T) / year, cusp - 1.0, OneDay / year) << cusp;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 2);
  // Half way through house 1 the point stands half way between cusps 1 and 2.
  MovedPositions pos;
  pos.Clear();
  TechniqueFactory(mp, natal, natal.Moment)()->ComputeAt(natal.T + 0.5 * year, pos);
  const double half = ModReal(360, natal.GeoLong[18] + AngleDifference(natal.GeoLong[18], natal.GeoLong[19]) / 2);
  EXPECT_NEAR(AngleDifference(half, pos.longitude[0]), 0.0, 1e-9);
}

}  // namespace
}  // namespace orva
