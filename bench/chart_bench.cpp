// The cost of one chart: the planets and lunar points alone, with the house
// cusps and the points that need them, and with every object.

#include <benchmark/benchmark.h>

#include "core/chart.h"
#include "core/chartrecord.h"
#include "core/settings.h"
#include "core/timescale.h"

namespace {

using namespace orva;

ChartRecord BenchChart(bool houses, bool everything) {
  ChartRecord c;
  c.Moment.IYear = 1987;
  c.Moment.IMonth = 7;
  c.Moment.IDay = 14;
  c.Moment.DHNatal = 15.2730;
  c.Moment.DGreen = 3.0;
  c.Moment.DLatitude = 55.45;
  c.Moment.DLongitude = 37.35;
  c.Mask.fill(0);
  for (int i = 0; i <= 9; ++i) c.Mask[i] = 1;
  if (houses) {
    for (int i = 18; i <= 29; ++i) c.Mask[i] = 1;
    for (int i = 35; i <= 39; ++i) c.Mask[i] = 1;
  }
  if (everything) c.Mask.fill(1);
  c.T = MomentToCenturies(c.Moment);
  return c;
}

void RunChart(benchmark::State& state, bool houses, bool everything, int system) {
  ResetSettings();
  UpdateSettings([system](Settings& s) {
    s.HouseSystem = static_cast<std::uint8_t>(system);
    s.TopocentricFlag = 1;
  });
  ChartRecord c = BenchChart(houses, everything);
  const double t0 = c.T;
  int i = 0;
  for (auto _ : state) {
    // A new moment every time, as the sampling of a technique does.
    c.T = t0 + (i++ % 1000) * OneDay / 24.0;
    CalcChart(c, 1, Undefined);
    benchmark::DoNotOptimize(c.GeoLong.data());
  }
  ResetSettings();
}

void BM_ChartWithoutHouses(benchmark::State& state) { RunChart(state, false, false, 1); }
void BM_ChartWithHousesPlacidus(benchmark::State& state) { RunChart(state, true, false, 1); }
void BM_ChartWithHousesTopocentric(benchmark::State& state) { RunChart(state, true, false, 0); }
void BM_ChartEveryObject(benchmark::State& state) { RunChart(state, true, true, 1); }

}  // namespace

BENCHMARK(BM_ChartWithoutHouses);
BENCHMARK(BM_ChartWithHousesPlacidus);
BENCHMARK(BM_ChartWithHousesTopocentric);
BENCHMARK(BM_ChartEveryObject);
