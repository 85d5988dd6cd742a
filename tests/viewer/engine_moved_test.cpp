// Moved charts of the techniques with the program's chart computation: threads, the natal
// copy completed for the cusp shift, return charts and the cached return search.

#include <gtest/gtest.h>

#include <cmath>

#include "core/chart.h"
#include "core/aspects.h"
#include "core/conv.h"
#include "core/houses.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "engine_charts.h"
#include "viewer/sampling.h"
#include "viewer/supportchart.h"
#include "viewer/techniques.h"

namespace orva {
namespace {

using testing::Local;
using testing::Natal;

void Kind0(TScan& s, double ratio, int coordFrom, int cuspFrom) {
  s.Params.Name = "t";
  s.Params.Kind = skTimeConversion;
  s.Params.TimeConvName = SimpleRatioName;
  s.Params.TimeConv = TimeConvByName(SimpleRatioName);
  s.Params.AdditionalR = ratio;
  s.Params.AdditionalI = 0;
  s.Params.TransitCoordFrom = coordFrom;
  s.Params.CuspFromObj = cuspFrom;
  s.Maska = DefaultScanMask(s.Params);
  s.Aspects = ElementSet{1, 2, 3, 4, 5, 22};
  s.Situation = ElementSet{1, 2, 5};
  for (auto& row : s.ScanOrbTable)
    for (double& cell : row) cell = 1.0;
}

TEST(EngineMovedCharts, AllThreadsGiveTheLinesOfOneThread) {
  ResetSettings();
  const ChartRecord natal = Natal();
  TScan transits(1), progressions(2);
  Kind0(transits, 1.0, 1, -1);
  Kind0(progressions, 365.2422, 0, 0);  // with the cusp shift by the Sun's arc
  const double t1 = MomentToCenturies(Local());
  SamplingGrid grid;
  std::string error;
  ASSERT_TRUE(MakeSamplingGrid(t1, t1 + 20 * OneDay, TimeStepIndexOf("30min"), grid, error));
  std::vector<TechniqueJob> jobs;
  for (TScan* s : {&transits, &progressions})
    jobs.push_back({LineSetupOf(*s), TechniqueFactory(*s, natal, Local())});
  LineList one, many;
  ASSERT_TRUE(CalculateHistory(jobs, NatalPointsOf(natal), grid, ProgramAspectMeasure(), nullptr, one, {1, 1 << 20}));
  ASSERT_TRUE(CalculateHistory(jobs, NatalPointsOf(natal), grid, ProgramAspectMeasure(), nullptr, many, {8, 41}));
  ASSERT_GT(one.size(), 10u);
  ASSERT_EQ(one.size(), many.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    ASSERT_EQ(one[i]->Events().size(), many[i]->Events().size()) << i;
    for (std::size_t k = 0; k < one[i]->Events().size(); ++k)
      EXPECT_EQ(one[i]->Events()[k].T, many[i]->Events()[k].T);
    ASSERT_EQ(one[i]->Runs().size(), many[i]->Runs().size());
    for (std::size_t r = 0; r < one[i]->Runs().size(); ++r)
      EXPECT_EQ(one[i]->Runs()[r].values, many[i]->Runs()[r].values);
  }
}

TEST(EngineMovedCharts, CuspShiftCompletesTheNatalCopy) {
  ResetSettings();
  // Secondary progressions with the angles moved by the Sun's arc, over a natal chart whose
  // mask lacks the MC: the shifted cusps are those of the chart that has it.
  TScan scan(1);
  Kind0(scan, 365.2422, 0, 0);
  ASSERT_TRUE(MaskNeedsHouses(scan.Maska));
  const double t = MomentToCenturies(Local());
  MovedPositions with, without;
  with.Clear();
  without.Clear();
  TechniqueFactory(scan, Natal(true), Local())()->ComputeAt(t, with);
  TechniqueFactory(scan, Natal(false), Local())()->ComputeAt(t, without);
  for (int o = 18; o <= 29; ++o) {
    ASSERT_FALSE(IsUndefined(without.longitude[static_cast<std::size_t>(o)])) << o;
    EXPECT_EQ(with.longitude[static_cast<std::size_t>(o)], without.longitude[static_cast<std::size_t>(o)]) << o;
  }
  // The MC moved by the Sun's arc: progressed Sun minus natal Sun.
  const ChartRecord n = Natal(true);
  const double arc = AngleDifference(n.GeoLong[0], with.longitude[0]);
  EXPECT_NEAR(0.0, AngleDifference(ModReal(360, n.GeoLong[27] + arc), with.longitude[27]), 1e-9);
}

TEST(EngineMovedCharts, ReturnsAreTheLastBeforeEachSampleAndTheCacheChangesNothing) {
  ResetSettings();
  const ChartRecord natal = Natal();
  const MomentRecord local = Local();
  const double t1 = MomentToCenturies(local);
  for (int kind : {1, 3, 5}) {
    SCOPED_TRACE(kind);
    const SupportChartRow& row = *FindSupportChartRow(kind);
    SupportChartBuilder cached(kind, 0);
    const double lon = MomentLongitude(natal.Moment), lat = MomentLatitude(natal.Moment);
    const double target = kind == 1 ? natal.GeoLong[0]
                          : kind == 5 ? 0.0
                                      : SupportChartBuilder::Quantity(row, natal.T, lon, lat);
    const int samples = kind == 1 ? 400 : 240;
    const double step = kind == 1 ? OneDay : OneDay / 4;
    ChartRecord support;
    for (int i = 0; i < samples; ++i) {
      const double t = t1 + i * step;
      ASSERT_TRUE(cached.Build(natal, local, t, support));
      const auto plain = FindLastCrossing([&](double T) { return SupportChartBuilder::Quantity(row, T, lon, lat); },
                                          target, t - OneDay / 2880, row.stepDays * OneDay);
      ASSERT_TRUE(plain);
      ASSERT_EQ(*plain, cached.LastReturn()) << "sample " << i;
      ASSERT_EQ(*plain, support.T);
      ASSERT_LE(support.T, t - OneDay / 2880);
    }
    EXPECT_LT(cached.Searches(), samples / 4);
    if (kind == 1) {
      EXPECT_NEAR(0.0, AngleDifference(natal.GeoLong[0], support.GeoLong[0]), 1e-6);
    }
    if (kind == 5) {
      EXPECT_NEAR(0.0, AngleDifference(support.GeoLong[0], support.GeoLong[1]), 1e-5);
    }
  }
}

TEST(EngineMovedCharts, SolarReturnAndMovingPointTechniques) {
  ResetSettings();
  const ChartRecord natal = Natal();
  const double t = MomentToCenturies(Local());
  TScan ret(1);
  ret.Params.Name = "r";
  ret.Params.Kind = skFixedRate;
  ret.Params.DegrPerYear = 0.0;
  ret.Params.RefProection = 0;
  ret.Params.SupportChart = 1;
  ret.Maska = DefaultScanMask(ret.Params);
  MovedPositions pos;
  pos.Clear();
  TechniqueFactory(ret, natal, Local())()->ComputeAt(t, pos);
  EXPECT_NEAR(0.0, AngleDifference(natal.GeoLong[0], pos.longitude[0]), 1e-6);
  EXPECT_FALSE(IsUndefined(pos.declination[0]));
  EXPECT_TRUE(ScanHasExtraSeries(ret.Params));

  TScan mp(2);
  mp.Params.Name = "m";
  mp.Params.Kind = skMovingPoint;
  mp.Params.MPKind = 0;
  mp.Params.MPBeginPoint = 10.0;
  mp.Params.MPDegrPerYear = 1.0;
  mp.Maska = DefaultScanMask(mp.Params);
  pos.Clear();
  TechniqueFactory(mp, natal, Local())()->ComputeAt(natal.T + 5 * TropicalYear * OneDay, pos);
  EXPECT_NEAR(15.0, pos.longitude[0], 1e-9);
  for (int o = 1; o < ObjectCount; ++o) EXPECT_TRUE(IsUndefined(pos.longitude[static_cast<std::size_t>(o)]));
}

TEST(EngineMovedCharts, FixedRateAlongTheEquatorAndThePartOfFortune) {
  ResetSettings();
  const ChartRecord natal = Natal();
  // Directions of 30 degrees of right ascension a year, along the equator: an object at 0
  // degrees ends near 32 degrees of longitude after a year.
  TScan dir(1);
  dir.Params.Name = "d";
  dir.Params.Kind = skFixedRate;
  dir.Params.DegrPerYear = 30.0;
  dir.Params.RefProection = 1;
  dir.Maska = DefaultScanMask(dir.Params);
  MovedPositions pos;
  pos.Clear();
  TechniqueFactory(dir, natal, Local())()->ComputeAt(natal.T + TropicalYear * OneDay, pos);
  for (int o : {0, 4, 18}) {
    const double want = RAToLongitudeFixed(LongitudeToRAFixed(natal.GeoLong[static_cast<std::size_t>(o)]) + 30.0);
    EXPECT_NEAR(want, pos.longitude[static_cast<std::size_t>(o)], 1e-9) << o;
  }
  EXPECT_NEAR(32.2, RAToLongitudeFixed(LongitudeToRAFixed(0.0) + 30.0), 0.1);

  // Transits of the Part of Fortune: day formula while the Sun is above the horizon.
  TScan tr(2);
  Kind0(tr, 1.0, 1, -1);
  tr.Maska.fill(0);
  tr.Maska[35] = 1;
  auto computer = TechniqueFactory(tr, natal, Local())();
  const double t0 = MomentToCenturies(Local());
  int days = 0, nights = 0;
  for (int h = 0; h < 24; h += 2) {
    pos.Clear();
    computer->ComputeAt(t0 + h * OneDay / 24, pos);
    const auto& l = pos.longitude;
    ASSERT_FALSE(IsUndefined(l[35]));
    const int house = HouseOfLongitudeInArray(l, l[0]);
    const bool day = house >= 7 && house <= 12;
    (day ? days : nights)++;
    EXPECT_NEAR(0.0, AngleDifference(ModReal(360, day ? l[18] + l[1] - l[0] : l[18] - l[1] + l[0]), l[35]), 1e-9) << h;
  }
  EXPECT_GT(days, 0);
  EXPECT_GT(nights, 0);
}

TEST(EngineMovedCharts, SampleBeforeBirthStillGetsAReturn) {
  ResetSettings();
  const ChartRecord natal = Natal();
  SupportChartBuilder solar(1, 0);
  ChartRecord support;
  const double t = natal.T - 200 * OneDay;
  ASSERT_TRUE(solar.Build(natal, Local(), t, support));
  EXPECT_LT(support.T, t);
  EXPECT_GT(support.T, t - 366 * OneDay);
  EXPECT_NEAR(0.0, AngleDifference(natal.GeoLong[0], support.GeoLong[0]), 1e-6);
}

}  // namespace
}  // namespace orva

namespace orva {
namespace {

TEST(EngineMovedCharts, ReturnChartHasTheObjectsTheNatalCopyWasCompletedWith) {
  ResetSettings();
  // A return chart is computed from the completed natal copy: the moved positions of a
  // technique do not depend on which objects the natal chart's own mask happens to hold.
  ChartRecord full = Natal(true);
  full.Mask[35] = 1;
  full.Mask[38] = 1;
  CalcChart(full, 0, Undefined);
  const ChartRecord bare = Natal(false);  // no MC, no Part of Fortune, no East Point
  const double t = MomentToCenturies(Local());

  // Directions of a degree a year from the solar return.
  TScan dir(1);
  dir.Params.Name = "d";
  dir.Params.Kind = skFixedRate;
  dir.Params.DegrPerYear = 1.0;
  dir.Params.RefProection = 0;
  dir.Params.SupportChart = 1;
  dir.Maska = DefaultScanMask(dir.Params);
  dir.Maska[35] = 1;
  dir.Maska[38] = 1;
  // Secondary progressions from the solar return with the cusps moved by the Sun's arc.
  TScan prog(2);
  Kind0(prog, 365.2422, 0, 0);
  prog.Params.SupportChart = 1;

  for (const TScan* scan : {&dir, &prog}) {
    SCOPED_TRACE(scan->Params.Name);
    MovedPositions a, b;
    a.Clear();
    b.Clear();
    TechniqueFactory(*scan, full, Local())()->ComputeAt(t, a);
    TechniqueFactory(*scan, bare, Local())()->ComputeAt(t, b);
    for (int o = 0; o < ObjectCount; ++o) {
      const auto k = static_cast<std::size_t>(o);
      if (scan->Maska[k] == 0) continue;
      ASSERT_FALSE(IsUndefined(a.longitude[k])) << o;
      EXPECT_EQ(a.longitude[k], b.longitude[k]) << o;
    }
  }
}

}  // namespace
}  // namespace orva

namespace orva {
namespace {

TEST(EngineMovedCharts, FormulaOnCuspsTakesTheMovedMomentsDate) {
  // The East Point houses read the chart's date: a formula point built on the Ascendant, with
  // no cusp in the technique's own mask, must still see the moved moment's date.
  ResetSettings();
  UpdateSettings([](Settings& s) { s.HouseSystem = HouseEqualEastPoint; });
  SetFormulaString(std::string{'\x12'});  // the Ascendant alone
  TScan tr(1);
  Kind0(tr, 1.0, 1, -1);
  tr.Maska.fill(0);
  tr.Maska[34] = 1;
  const double t = MomentToCenturies(Local()) + 40 * OneDay;
  MovedPositions pos;
  pos.Clear();
  TechniqueFactory(tr, Natal(), Local())()->ComputeAt(t, pos);
  ChartRecord direct;
  direct.Moment = Local();
  direct.Mask.fill(0);
  direct.Mask[18] = 1;
  direct.T = t;
  ASSERT_TRUE(CalcChart(direct, 1, Undefined));
  ASSERT_FALSE(IsUndefined(pos.longitude[34]));
  EXPECT_NEAR(0.0, AngleDifference(direct.GeoLong[18], pos.longitude[34]), 1e-9);
  ResetFormulaString();
  ResetSettings();
}

}  // namespace
}  // namespace orva
