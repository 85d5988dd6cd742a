// Culmination times of transits to natal points against the Swiss Ephemeris: at every
// CULMINATION the engine found over a year at a one-hour step, the Swiss Ephemeris position of
// the moving body must stand on the aspect point of the natal position.

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <cstdio>

#include "core/chart.h"
#include "core/conv.h"
#include "core/objectpos.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "viewer/sampling.h"
#include "viewer/techniques.h"

namespace orva {
namespace {

double SweLongitude(int body, double T) {
  // Ephemeris time from the program's own Delta T, so that only the series are compared.
  const double jdEt = (T + DeltaT(T)) * 36525.0 + 2415020.0;
  double xx[6];
  char err[256];
  swe_calc(jdEt, body, SEFLG_SWIEPH, xx, err);
  return xx[0];
}

TEST(EngineReference, TransitCulminationsMatchTheSwissEphemeris) {
  ResetSettings();
  UpdateSettings([](Settings& s) {
    s.TopocentricFlag = 0;  // geocentric, as the reference
    s.LightTimeFlag = 1;    // apparent positions with light time
  });
  swe_set_ephe_path(const_cast<char*>(ORVA_SWE_EPHE_DIR));

  ChartRecord natal;
  natal.Moment.IYear = 1968;
  natal.Moment.IMonth = 4;
  natal.Moment.IDay = 21;
  natal.Moment.DHNatal = 3.4;
  natal.Moment.DGreen = 2.0;
  natal.Moment.DLatitude = 50.27;
  natal.Moment.DLongitude = 30.31;
  natal.Mask.fill(0);
  for (int o = 0; o <= 9; ++o) natal.Mask[static_cast<std::size_t>(o)] = 1;
  natal.Mask[18] = natal.Mask[27] = 1;
  CalcChart(natal, 0, Undefined);

  TScan transits(1);
  transits.Params.Name = "Transits";
  transits.Params.Kind = skTimeConversion;
  transits.Params.TimeConvName = SimpleRatioName;
  transits.Params.TimeConv = TimeConvByName(SimpleRatioName);
  transits.Params.AdditionalR = 1.0;
  transits.Params.AdditionalI = 0;
  transits.Params.TransitCoordFrom = 1;
  transits.Params.CuspFromObj = -1;
  transits.Maska = DefaultScanMask(transits.Params);
  transits.Maska[1] = 0;  // the Moon: its Delta T and parallax are not what is compared here
  transits.Aspects = ElementSet{1, 2, 3, 4, 5};
  transits.Situation = ElementSet{1};
  for (auto& row : transits.ScanOrbTable)
    for (double& cell : row) cell = 1.0;

  MomentRecord local = natal.Moment;
  local.IYear = 2025;
  local.IMonth = 3;
  local.IDay = 1;
  local.DHNatal = 0.0;
  const double t1 = MomentToCenturies(local);
  SamplingGrid grid;
  std::string error;
  ASSERT_TRUE(MakeSamplingGrid(t1, t1 + 365 * OneDay, TimeStepIndexOf("1h"), grid, error));
  LineList lines;
  ASSERT_TRUE(CalculateHistory({TechniqueJob{LineSetupOf(transits), TechniqueFactory(transits, natal, local)}},
                               NatalPointsOf(natal), grid, ProgramAspectMeasure(), nullptr, lines));

  const int sweBody[10] = {SE_SUN, SE_MOON, SE_MERCURY, SE_VENUS, SE_MARS,
                           SE_JUPITER, SE_SATURN, SE_URANUS, SE_NEPTUNE, SE_PLUTO};
  const double angles[6] = {0, 0, 60, 90, 120, 180};
  int culminations = 0;
  double worstArc = 0, worstSeconds = 0;
  double worstOf[10] = {};
  for (const auto& line : lines) {
    const auto& p = line->params;
    for (const auto& e : line->Events()) {
      if (e.kind != EventKind::ekCulmination) continue;
      ++culminations;
      const int body = sweBody[p.movingObject];
      const double q = natal.GeoLong[static_cast<std::size_t>(p.natalObject)];
      const double lon = SweLongitude(body, e.T);
      // Distance of the reference position from the nearer aspect point.
      const double a = angles[p.aspect];
      const double d1 = std::fabs(AngleDifference(ModReal(360, q + a), lon));
      const double d2 = std::fabs(AngleDifference(ModReal(360, q - a), lon));
      const double arcsec = std::min(d1, d2) * 3600.0;
      // The same in time, through the reference speed.
      const double speed = std::fabs(AngleDifference(SweLongitude(body, e.T - OneDay / 24), SweLongitude(body, e.T + OneDay / 24))) * 12.0 * 3600.0;  // arcsec per hour
      const double seconds = speed > 0 ? arcsec / speed * 3600.0 : 0.0;
      worstArc = std::max(worstArc, arcsec);
      if (speed > 60.0) worstSeconds = std::max(worstSeconds, seconds);
      worstOf[p.movingObject] = std::max(worstOf[p.movingObject], arcsec);
      // The program's series stay within a few arcseconds of the reference.
      EXPECT_LT(arcsec, 10.0)
          << "object " << p.movingObject << " aspect " << p.aspect << " natal " << p.natalObject << " at T " << e.T;
      // Against the program's own positions the culmination is exact: the linear
      // interpolation over one hour adds well under an arcsecond.
      const double own = ObjectLongitudeAt(p.movingObject, e.T, MomentLongitude(local), MomentLatitude(local));
      const double o1 = std::fabs(AngleDifference(ModReal(360, q + a), own));
      const double o2 = std::fabs(AngleDifference(ModReal(360, q - a), own));
      EXPECT_LT(std::min(o1, o2) * 3600.0, 0.5) << "object " << p.movingObject << " at T " << e.T;
    }
  }
  std::printf("culminations %d, worst %.2f arcsec, worst %.1f s for bodies faster than 1'/h\n", culminations,
              worstArc, worstSeconds);
  for (int o = 0; o < 10; ++o) std::printf("  object %d: %.2f arcsec\n", o, worstOf[o]);
  EXPECT_GT(culminations, 20);
}

}  // namespace
}  // namespace orva
