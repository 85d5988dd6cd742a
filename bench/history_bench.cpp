// The aspect history engine: one transit sample against the Swiss Ephemeris computing the
// same bodies and cusps, a whole Calculate of a year at one minute (transits and secondary
// progressions) on one thread and on all threads, and the peak memory of a year at 10 s.

#include <benchmark/benchmark.h>
#include <swephexp.h>
#include <sys/resource.h>

#include <memory>
#include <thread>

#include "core/chart.h"
#include "core/chartrecord.h"
#include "core/timescale.h"
#include "core/types.h"
#include "viewer/sampling.h"
#include "viewer/techniques.h"
#include "bench_natal.h"

namespace orva {
namespace {

struct Setup {
  ChartRecord natal;
  MomentRecord local;
  TScan transits{1};
  TScan progressions{2};
  double t1 = 0.0;

  Setup() {
    natal = BenchNatal();
    local = BenchSpanStart(natal);
    t1 = MomentToCenturies(local);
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
};

Setup& TheSetup() {
  static Setup s;
  return s;
}

void BM_TransitSample(benchmark::State& state) {
  Setup& s = TheSetup();
  auto computer = TechniqueFactory(s.transits, s.natal, s.local)();
  MovedPositions pos;
  double t = s.t1;
  for (auto _ : state) {
    pos.Clear();
    computer->ComputeAt(t, pos);
    benchmark::DoNotOptimize(pos);
    t += OneDay / 1440.0;
  }
}
BENCHMARK(BM_TransitSample)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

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
  std::int64_t inOrbSamples = 0;
  std::int64_t bytes = 0;
};

YearResult YearHistory(int stepIndex, int threads) {
  Setup& s = TheSetup();
  SamplingGrid grid;
  std::string error;
  if (!MakeSamplingGrid(s.t1, s.t1 + 365.0 * OneDay, stepIndex, grid, error)) return {};
  std::vector<TechniqueJob> jobs;
  for (TScan* scan : {&s.transits, &s.progressions})
    jobs.push_back(TechniqueJob{LineSetupOf(*scan), TechniqueFactory(*scan, s.natal, s.local)});
  LineList lines;
  SamplingOptions options;
  options.threads = threads;
  CalculateHistory(jobs, NatalPointsOf(s.natal), grid, ProgramAspectMeasure(), nullptr, lines, options);
  YearResult r;
  r.lines = static_cast<std::int64_t>(lines.size());
  for (const auto& l : lines)
    for (const auto& run : l->Runs()) {
      r.inOrbSamples += static_cast<std::int64_t>(run.values.size());
      r.bytes += static_cast<std::int64_t>(run.values.MemoryBytes());
    }
  return r;
}

void BM_YearAtOneMinute(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  YearResult r;
  for (auto _ : state) r = YearHistory(TimeStepIndexOf("1min"), threads);
  state.counters["lines"] = static_cast<double>(r.lines);
  state.counters["threads"] = threads;
  state.counters["samples/s"] =
      benchmark::Counter(2.0 * 525600.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_YearAtOneMinute)
    ->Arg(1)
    ->Arg(8)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_PeakMemoryYearAt10s(benchmark::State& state) {
  YearResult r;
  for (auto _ : state) r = YearHistory(TimeStepIndexOf("10s"), 0);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["lines"] = static_cast<double>(r.lines);
  state.counters["in_orb_samples"] = static_cast<double>(r.inOrbSamples);
  state.counters["deviations_MiB"] = static_cast<double>(r.bytes) / (1024.0 * 1024.0);
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PeakMemoryYearAt10s)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace orva
