// The aspect history engine with the program's own start-up rules (topocentric positions, the
// automatic high-latitude houses) and the shipped techniques file:
// - one sample of each of the 21 shipped techniques at the one-minute step, with the bodies
//   from the interpolated ephemeris (.../1) and computed directly (.../0), beside the reference
//   library's positions and Placidus cusps for one moment, in one run;
// - a Calculate of a year at one minute with all 21 techniques, on 8 threads and on all, and
//   on 8 threads with every position computed directly;
// - the peak memory of a year at 10 s of transits and secondary progressions.
// Run a single benchmark alone (--benchmark_filter) when its peak memory counts.

#include <benchmark/benchmark.h>
#include <swephexp.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <thread>

#include "core/chart.h"
#include "core/chartrecord.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "core/types.h"
#include "viewer/sampling.h"
#include "viewer/techniques.h"
#include "bench_natal.h"

namespace orva {
namespace {

constexpr int ShippedTechniques = 21;

struct Setup {
  ChartRecord natal;
  MomentRecord local;
  TScanList shipped;
  TScan transits{1};
  TScan progressions{2};
  double t1 = 0.0;
  SamplingGrid minuteGrid;

  Setup() {
    // The rules that the program's start-up imposes on every calculation.
    UpdateSettings([](Settings& s) {
      s.TopocentricFlag = 1;
      s.PolarHouseMode = 1;
    });
    natal = BenchNatal();
    local = BenchSpanStart(natal);
    t1 = MomentToCenturies(local);
    std::string error;
    MakeSamplingGrid(t1, t1 + 365.0 * OneDay, TimeStepIndexOf("1min"), minuteGrid, error);

    shipped.LoadFromFile(std::string(ORVA_DATA_DIR) + "/OrvaS.scn");
    for (int i = 0; i < shipped.Count(); ++i) shipped.Items(i).Use = true;

    Define(transits, 1.0, 1);
    Define(progressions, 365.2422, 0);
    for (int o = 0; o <= 9; ++o) transits.Maska[static_cast<std::size_t>(o)] = 1;
    for (int o = 18; o <= 29; ++o) transits.Maska[static_cast<std::size_t>(o)] = 1;
    progressions.Situation = ElementSet{1, 5};
  }
  static void Define(TScan& s, double ratio, int coordFrom) {
    s.Params.Name = ratio == 1.0 ? "Transits" : "Secondary progressions";
    s.Params.Kind = skTimeConversion;
    s.Params.TimeConvName = SimpleRatioName;
    s.Params.TimeConv = TimeConvByName(SimpleRatioName);
    s.Params.AdditionalR = ratio;
    s.Params.AdditionalI = 0;
    s.Params.TransitCoordFrom = coordFrom;
    s.Params.CuspFromObj = -1;
    s.Use = true;
    s.Maska = DefaultScanMask(s.Params);
    s.Aspects = DefaultScanAspects();
    s.Situation = DefaultScanSituation();
    for (auto& row : s.ScanOrbTable)
      for (double& cell : row) cell = 1.0;
  }

  // The moved-chart computer of a technique as a calculation at the one-minute step makes it,
  // interpolating or not.
  std::unique_ptr<MovedChartComputer> Computer(const TScan& scan, bool interpolate = true) const {
    return TechniqueFactory(scan, natal, local, interpolate ? minuteGrid.step : 0.0)();
  }
};

Setup& TheSetup() {
  static Setup s;
  return s;
}

// Samples of a moved-chart computer one minute apart from the start of the year, as one
// thread of a calculation takes them: in runs of 32, the pieces of a long calculation.
void RunComputer(benchmark::State& state, MovedChartComputer& computer) {
  Setup& s = TheSetup();
  MovedPositions pos;
  double t = s.t1;
  std::int64_t i = 0;
  for (auto _ : state) {
    if (i++ % 32 == 0) computer.StartRun();
    pos.Clear();
    computer.ComputeAt(t, pos);
    benchmark::DoNotOptimize(pos);
    t += s.minuteGrid.step;
  }
}

// The same for one technique of the benchmark birth.
void RunSamples(benchmark::State& state, const TScan& scan, bool interpolate = true) {
  RunComputer(state, *TheSetup().Computer(scan, interpolate));
}

void BM_TransitSample(benchmark::State& state) { RunSamples(state, TheSetup().shipped.Items(0)); }
BENCHMARK(BM_TransitSample)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

// One sample of every shipped technique: Kind 0 (time conversions: transits, progressions,
// keyed progressions and directions, a return chart's progressions), Kind 1 (directions at a
// fixed rate, the return charts themselves), Kind 2 (solar arc) and Kind 3 (moving points).
void BM_TechniqueSample(benchmark::State& state) {
  Setup& s = TheSetup();
  const int i = static_cast<int>(state.range(0));
  if (i >= s.shipped.Count()) {
    state.SkipWithError("the techniques file has fewer techniques");
    return;
  }
  const TScan& scan = s.shipped.Items(i);
  state.SetLabel(scan.SectionName + " (Kind " + std::to_string(scan.Params.Kind) + ")");
  RunSamples(state, scan, state.range(1) != 0);
}
BENCHMARK(BM_TechniqueSample)->ArgsProduct({benchmark::CreateDenseRange(0, ShippedTechniques - 1, 1), {1, 0}});

// Key 2's progressions (the shipped technique) for the benchmark birth moved to other
// latitudes: up to 62 degrees the diurnal position is the root of its equation all year round;
// at 66 and 78 the root is bridged near rising and setting, and where the Sun does not set or
// rise; under the midnight Sun and in the polar night the quantity moves on unevenly through the
// day, and the follower gives way to the search more often.
void BM_DiurnalKeySampleAtLatitude(benchmark::State& state) {
  Setup& s = TheSetup();
  const int latitude = static_cast<int>(state.range(0));
  int index = -1;
  for (int i = 0; i < s.shipped.Count(); ++i)
    if (s.shipped.Items(i).Params.TimeConvName == "ANALITIC_PROGRESSION" && s.shipped.Items(i).Params.AdditionalI == 2)
      index = i;
  if (index < 0) {
    state.SkipWithError("the techniques file has no progressions on key 2");
    return;
  }
  const TScan& scan = s.shipped.Items(index);
  ChartRecord natal = s.natal;
  natal.Moment.DLatitude = latitude;
  CalcChart(natal, 0, Undefined);
  MomentRecord local = s.local;
  local.DLatitude = latitude;
  RunComputer(state, *TechniqueFactory(scan, natal, local, s.minuteGrid.step)());
}
BENCHMARK(BM_DiurnalKeySampleAtLatitude)->Arg(55)->Arg(62)->Arg(66)->Arg(78);

// The reference: the Sun, the Moon, eight planets and Placidus cusps for one moment.
void BM_SwissEphemerisSample(benchmark::State& state) {
  Setup& s = TheSetup();
  static bool opened = [] {
    swe_set_ephe_path(const_cast<char*>(ORVA_SWE_EPHE_DIR));
    return true;
  }();
  benchmark::DoNotOptimize(opened);
  const double lat = MomentLatitude(s.local), lon = MomentLongitude(s.local);
  double jd = s.t1 * 36525.0 + 2415020.0;
  double xx[6], cusps[13], ascmc[10];
  char err[256];
  for (auto _ : state) {
    for (int body = SE_SUN; body <= SE_PLUTO; ++body) {
      swe_calc_ut(jd, body, SEFLG_SWIEPH, xx, err);
      benchmark::DoNotOptimize(xx);
    }
    swe_houses(jd, lat, lon, 'P', cusps, ascmc);
    benchmark::DoNotOptimize(cusps);
    jd += 1.0 / 1440.0;
  }
}
BENCHMARK(BM_SwissEphemerisSample);

struct YearResult {
  std::int64_t lines = 0;
  std::int64_t events = 0;
  std::int64_t inOrbSamples = 0;
  std::int64_t bytes = 0;
};

YearResult Summary(const LineList& lines) {
  YearResult r;
  r.lines = static_cast<std::int64_t>(lines.size());
  for (const auto& l : lines) {
    r.events += static_cast<std::int64_t>(l->Events().size());
    for (const auto& run : l->Runs()) {
      r.inOrbSamples += static_cast<std::int64_t>(run.values.size());
      r.bytes += static_cast<std::int64_t>(run.values.MemoryBytes());
    }
  }
  return r;
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A year at one minute with every shipped technique in use.
void BM_YearAllTechniques(benchmark::State& state) {
  Setup& s = TheSetup();
  const int threads = static_cast<int>(state.range(0));
  YearResult r;
  for (auto _ : state) {
    LineList lines;
    SamplingOptions options;
    options.threads = threads;
    options.interpolate = state.range(1) != 0;
    CalculateAll(s.shipped, s.natal, s.local, s.minuteGrid, nullptr, lines, options);
    r = Summary(lines);
  }
  state.counters["techniques"] = s.shipped.Count();
  state.counters["threads"] = threads;
  state.counters["lines"] = static_cast<double>(r.lines);
  state.counters["events"] = static_cast<double>(r.events);
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_YearAllTechniques)
    ->Args({8, 1})
    ->Args({static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), 1})
    ->Args({8, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_PeakMemoryYearAt10s(benchmark::State& state) {
  Setup& s = TheSetup();
  YearResult r;
  for (auto _ : state) {
    SamplingGrid grid;
    std::string error;
    if (!MakeSamplingGrid(s.t1, s.t1 + 365.0 * OneDay, TimeStepIndexOf("10s"), grid, error)) return;
    std::vector<TechniqueJob> jobs;
    for (TScan* scan : {&s.transits, &s.progressions})
      jobs.push_back(TechniqueJob{LineSetupOf(*scan), TechniqueFactory(*scan, s.natal, s.local, grid.step)});
    LineList lines;
    CalculateHistory(jobs, NatalPointsOf(s.natal), grid, ProgramAspectMeasure(), nullptr, lines);
    r = Summary(lines);
  }
  state.counters["lines"] = static_cast<double>(r.lines);
  state.counters["in_orb_samples"] = static_cast<double>(r.inOrbSamples);
  state.counters["deviations_MiB"] = static_cast<double>(r.bytes) / (1024.0 * 1024.0);
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_PeakMemoryYearAt10s)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace orva
