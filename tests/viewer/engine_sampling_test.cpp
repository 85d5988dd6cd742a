// Sampling: the grid of Calculate, threads giving the same lines as one thread, progress
// bands and the break.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

#include "core/types.h"
#include "engine_fakes.h"
#include "viewer/sampling.h"

namespace orva {
namespace {

// Checks how a time span is cut into sample moments and how CalculateHistory turns technique jobs
// into lines over them. MakeSamplingGrid gives the grid, each job's factory makes LinearComputer
// objects that answer for single moments, and the resulting LineList is compared by
// ExpectSameLines. Simple linear motions stand in for real charts, so the runs can be long and
// their samples counted. Fixture owns the call counter and the disorder flag that its computers
// share, so a test that counts one run out of several sets the counter back to zero first.
// RecordingProgress both records the gauge and triggers the break.
constexpr double U = Undefined;
// T runs in centuries of 36525 days, so an hour is about 1.14e-6; spans below are written in hours
// or days and scaled.
constexpr double Hour = OneDay / 24.0;

TEST(EngineSamplingGrid, CountAndEndMoment) {
  struct Case {
    double spanHours;
    const char* step;
    std::int64_t n;
    double endHours;
  };
  // The span is divided by the step and rounded down, but never below 10 samples, and the last
  // sample lies n - 1 steps after TMin. So 25.5 h at 12 h gives 2, raised to 10, ending at 9 * 12
  // = 108 h; at 1 h it gives 25, ending at 24 h. A negative span also ends up with the minimum of
  // 10.
  const Case cases[] = {
      {3.0, "1h", 10, 9.0},     // raised to 10, past TMax
      {25.5, "12h", 10, 108.0},
      {25.5, "1h", 25, 24.0},   // stops short of TMax
      {24.0 * 365, "10s", 3153600, 24.0 * 365 - 10.0 / 3600},
      {-48.0, "1d", 10, 9 * 24.0},
  };
  const double tMin = 1.2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    SamplingGrid g;
    std::string error;
    ASSERT_TRUE(MakeSamplingGrid(tMin, tMin + c.spanHours * Hour, TimeStepIndexOf(c.step), g, error));
    EXPECT_EQ(c.n, g.n);
    // 1e-13 of a century is about 0.3 ms, far below the finest step used here.
    EXPECT_NEAR(tMin + c.endHours * Hour, g.T2, 1e-13);
    // Compared without tolerance: the first and last samples must be the grid's own ends, bit for
    // bit.
    EXPECT_EQ(g.T1, SampleMoment(g.T1, g.T2, g.n, 0));
    EXPECT_EQ(g.T2, SampleMoment(g.T1, g.T2, g.n, g.n - 1));
  }
  EXPECT_EQ(TimeStepIndexOf("12h"), DefaultTimeStepIndex);
  EXPECT_EQ(TimeStepIndexOf("2h"), -1);
  // An index past the table does not fail; 99 yields the same step as index 8.
  EXPECT_DOUBLE_EQ(TimeStepT(99), TimeStepT(8));
}

TEST(EngineSamplingGrid, TooManySamplesRefusedWithSpanAndStep) {
  SamplingGrid g;
  // A marker value: a refused call must leave the caller's grid as it was.
  g.n = 7;
  std::string error;
  // 900 000 years at 10 s: about 3e12 samples.
  EXPECT_FALSE(MakeSamplingGrid(0.0, 9000.0, TimeStepIndexOf("10s"), g, error));
  EXPECT_EQ(g.n, 7);
  EXPECT_NE(error.find("10s"), std::string::npos) << error;
  EXPECT_NE(error.find("A span of 328725000.02 days"), std::string::npos) << error;
  // NaN fails ordinary comparisons, so a plain upper limit on the count would not catch it.
  EXPECT_FALSE(MakeSamplingGrid(0.0, std::nan(""), 0, g, error));
}

TEST(EngineSamplingGrid, SpansThatAreNoNumberOrBeyondTheCalendarAreRefusedFirst) {
  // A zone of 1e250 hours in a link file puts TMin 1e248 days before TMax: the span must be
  // refused before it is counted in samples, and the message must say why.
  struct Case { double tMin, tMax; const char* says; };
  const double inf = std::numeric_limits<double>::infinity();
  // The last case has finite ends only 5000 centuries apart, yet both lie too far back: the ends
  // themselves are checked, not just the distance between them. The order of checks matters,
  // because converting a double such as 1e250 to an integer count is undefined in C++.
  for (const Case& c : {Case{1.0 - 1e250 * OneDay / 24.0, 1.0, "beyond the calendar"},
                        Case{1.0, 1e300, "beyond the calendar"},
                        Case{-inf, 1.0, "not valid"},
                        Case{1.0, std::nan(""), "not valid"},
                        Case{-2.0e4, -1.5e4, "beyond the calendar"}}) {
    SamplingGrid g;
    std::string error;
    EXPECT_FALSE(MakeSamplingGrid(c.tMin, c.tMax, TimeStepIndexOf("12h"), g, error)) << c.tMin;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(g.n, 0);
  }
}

// Linear motions in degrees per day from T = 0.5; declinations of objects 0..9 likewise.
class LinearComputer : public MovedChartComputer {
 public:
  struct Motion {
    int object;
    double start, rate, declStart, declRate;
  };
  // The counter and the flag are pointers to atomics because computers on several threads report
  // to the same two.
  LinearComputer(std::vector<Motion> motions, std::atomic<int>* calls, std::atomic<bool>* disorder)
      : motions_(std::move(motions)), calls_(calls), disorder_(disorder) {}
  // Each computer must be given strictly increasing moments; a repeated or earlier one raises the
  // shared flag. Objects without a motion are left untouched in out. An object starting at 10 with
  // rate 0.9856 stands at 19.856 ten days after T = 0.5.
  void ComputeAt(double t, MovedPositions& out) override {
    if (t <= last_) disorder_->store(true);
    last_ = t;
    ++*calls_;
    const double days = (t - 0.5) / OneDay;
    for (const auto& m : motions_) {
      out.longitude[static_cast<std::size_t>(m.object)] = testing::Mod360(m.start + m.rate * days);
      if (m.object < 10) out.declination[static_cast<std::size_t>(m.object)] = m.declStart + m.declRate * days;
    }
  }

 private:
  std::vector<Motion> motions_;
  std::atomic<int>* calls_;
  std::atomic<bool>* disorder_;
  // Not atomic, so one computer must stay with one thread at a time. The start value lets any real
  // first moment pass.
  double last_ = -1e300;
};

// Breaks by counting how often it is asked, not by time, which makes the stopping point
// repeatable. With breakAfter 10 the first ten reads of Broken answer false and the eleventh true;
// the default -1 never breaks and counts nothing.
class RecordingProgress : public CalculationProgress {
 public:
  explicit RecordingProgress(int breakAfter = -1) : breakAfter_(breakAfter) {}
  void Start(const std::string&, const std::string& text, bool showBreak) override {
    ++starts;
    EXPECT_EQ(text, "Calculate ...");
    EXPECT_TRUE(showBreak);
  }
  // The vector has no lock, so the calculation must not call this from two threads at once.
  void SetProgress(int percent) override { values.push_back(percent); }
  void Stop() override { ++stops; }
  bool Broken() const override { return breakAfter_ >= 0 && ++reads_ > breakAfter_; }
  int starts = 0, stops = 0;
  std::vector<int> values;

 private:
  int breakAfter_;
  // Mutable because Broken is const, atomic because worker threads may poll it together.
  mutable std::atomic<int> reads_{0};
};

struct Fixture {
  std::atomic<int> calls{0};
  std::atomic<bool> disorder{false};
  NatalPoints natal;
  std::vector<TechniqueJob> jobs;
  testing::FakeMeasure measure;

  // Object 18 gets a longitude but keeps an undefined declination, since only objects below 10
  // have one. The order of the two jobs matters: tests take jobs[0] as the fast technique and
  // jobs[1] as the slow one.
  Fixture() {
    natal.longitude.fill(U);
    natal.declination.fill(U);
    for (int o : {0, 1, 4, 18}) {
      natal.mask[static_cast<std::size_t>(o)] = 1;
      natal.longitude[static_cast<std::size_t>(o)] = 17.0 + 71.0 * o;
      if (o < 10) natal.declination[static_cast<std::size_t>(o)] = -5.0 + o;
    }
    // A fast technique (transit-like) and a slow one.
    AddJob({{0, 10, 0.9856, -20, 0.4}, {1, 200, 13.18, 3, -1.1}, {2, 40, 1.3, 0, 0.2}, {5, 300, 0.08, 1, 0.001}},
           {1, 2, 3, 4, 5, 22}, 1.0);
    AddJob({{0, 100, 0.0027, 0, 0}, {1, 5, 0.036, -4, 0.01}}, {1, 3, 5}, 1.0);
  }
  void AddJob(std::vector<LinearComputer::Motion> motions, std::vector<int> aspects, double orb) {
    TechniqueJob job;
    for (const auto& m : motions) job.setup.mask[static_cast<std::size_t>(m.object)] = 1;
    job.setup.aspects = std::move(aspects);
    job.setup.natalLines = job.setup.mutualLines = job.setup.ingressLines = true;
    job.setup.orb = orb;
    job.setup.hasDeclinations = true;
    // The lambda keeps the fixture's address, so the jobs must not outlive it. The motions are
    // captured by value, and each call makes a new computer with its own last moment.
    job.factory = [this, motions] { return std::make_unique<LinearComputer>(motions, &calls, &disorder); };
    jobs.push_back(std::move(job));
  }
};

// Lines must match in order as well as content, and doubles are compared exactly, since splitting
// the work may not change a single bit. The size checks are ASSERTs to guard the indexing after
// them; they leave this helper only, not the calling test.
void ExpectSameLines(const LineList& a, const LineList& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto& x = *a[i];
    const auto& y = *b[i];
    EXPECT_EQ(x.params.kind, y.params.kind);
    EXPECT_EQ(x.params.movingObject, y.params.movingObject);
    EXPECT_EQ(x.params.natalObject, y.params.natalObject);
    EXPECT_EQ(x.params.objectA, y.params.objectA);
    EXPECT_EQ(x.params.objectB, y.params.objectB);
    EXPECT_EQ(x.params.ingressObject, y.params.ingressObject);
    EXPECT_EQ(x.params.aspect, y.params.aspect);
    ASSERT_EQ(x.Runs().size(), y.Runs().size());
    for (std::size_t r = 0; r < x.Runs().size(); ++r) {
      EXPECT_EQ(x.Runs()[r].first, y.Runs()[r].first);
      EXPECT_EQ(x.Runs()[r].values, y.Runs()[r].values);
    }
    ASSERT_EQ(x.Events().size(), y.Events().size());
    for (std::size_t k = 0; k < x.Events().size(); ++k) {
      EXPECT_EQ(x.Events()[k].T, y.Events()[k].T);
      EXPECT_EQ(x.Events()[k].kind, y.Events()[k].kind);
      EXPECT_EQ(x.Events()[k].sign, y.Events()[k].sign);
    }
  }
}

TEST(EngineSampling, AllThreadsGiveTheLinesOfOneThread) {
  Fixture f;
  SamplingGrid grid;
  std::string error;
  ASSERT_TRUE(MakeSamplingGrid(0.5, 0.5 + 200 * OneDay, TimeStepIndexOf("1h"), grid, error));
  LineList one, many;
  ASSERT_TRUE(CalculateHistory(f.jobs, f.natal, grid, f.measure, nullptr, one, {1, 100000}));
  // 200 days at 1 h are 4800 samples, and 37 does not divide them, so events and runs also have to
  // join up across uneven pieces.
  ASSERT_TRUE(CalculateHistory(f.jobs, f.natal, grid, f.measure, nullptr, many, {8, 37}));
  EXPECT_FALSE(f.disorder.load()) << "a computer was called with moments out of order";
  ASSERT_GT(one.size(), 20u);
  ExpectSameLines(one, many);
  // Aspect 22 is the one made from declinations; without such a line the comparison would say
  // nothing about them.
  bool parallel = false;
  for (const auto& l : one) parallel = parallel || l->params.aspect == 22;
  EXPECT_TRUE(parallel);
}

TEST(EngineSampling, ProgressBandsPerTechnique) {
  Fixture f;
  SamplingGrid grid;
  std::string error;
  ASSERT_TRUE(MakeSamplingGrid(0.5, 0.5 + 30 * OneDay, TimeStepIndexOf("1h"), grid, error));
  RecordingProgress progress;
  LineList out;
  ASSERT_TRUE(CalculateHistory(f.jobs, f.natal, grid, f.measure, &progress, out, {4, 50}));
  EXPECT_EQ(progress.starts, 1);
  EXPECT_EQ(progress.stops, 1);
  ASSERT_FALSE(progress.values.empty());
  EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
  // Two techniques share the gauge equally, so the first must end exactly at 50.
  EXPECT_NE(std::find(progress.values.begin(), progress.values.end(), 50), progress.values.end());
  EXPECT_EQ(progress.values.back(), 100);
  // One computation per sample and technique: 30 days at 1 h are 720 samples, hence 1440 calls,
  // with none repeated where threads meet.
  EXPECT_EQ(f.calls.load(), 2 * grid.n);
}

TEST(EngineSampling, BreakKeepsEarlierTechniquesAndDropsTheBrokenOne) {
  Fixture f;
  SamplingGrid grid;
  std::string error;
  ASSERT_TRUE(MakeSamplingGrid(0.5, 0.5 + 60 * OneDay, TimeStepIndexOf("1h"), grid, error));
  LineList firstOnly;
  ASSERT_TRUE(CalculateHistory({f.jobs[0]}, f.natal, grid, f.measure, nullptr, firstOnly, {2, 64}));
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    f.calls = 0;
    // Broken in the middle of the second technique.
    RecordingProgress progress(static_cast<int>(grid.n + grid.n / 2));
    LineList out;
    EXPECT_FALSE(CalculateHistory(f.jobs, f.natal, grid, f.measure, &progress, out, {threads, 64}));
    ExpectSameLines(firstOnly, out);
    EXPECT_EQ(progress.stops, 1);
    // Leaves room for one sample in progress on each thread when the break is noticed; polling
    // less often than once per sample would overshoot this.
    EXPECT_LT(f.calls.load(), grid.n + grid.n / 2 + threads + 1);
    // Broken in the first technique: nothing at all, and the second is never sampled.
    f.calls = 0;
    RecordingProgress early(10);
    LineList none;
    EXPECT_FALSE(CalculateHistory(f.jobs, f.natal, grid, f.measure, &early, none, {threads, 64}));
    EXPECT_TRUE(none.empty());
    EXPECT_LT(f.calls.load(), 10 + threads + 1);
  }
}

TEST(EngineSampling, GaugeMovesSmoothlyOnShortRuns) {
  // A year at 12 h is 730 samples: with blocks of 2048 samples per thread the gauge jumped from
  // 0 to 50 and to 100.
  Fixture f;
  SamplingGrid grid;
  std::string error;
  ASSERT_TRUE(MakeSamplingGrid(0.5, 0.5 + 365 * OneDay, TimeStepIndexOf("12h"), grid, error));
  for (int threads : {1, 15}) {
    RecordingProgress progress;
    LineList out;
    // Only the thread count is set, as the default values of the other options are what this test
    // is about.
    SamplingOptions options;
    options.threads = threads;
    ASSERT_TRUE(CalculateHistory(f.jobs, f.natal, grid, f.measure, &progress, out, options));
    ASSERT_GE(progress.values.size(), 60u) << threads;
    int previous = 0;
    for (int v : progress.values) {
      EXPECT_LE(v - previous, 3) << threads;
      previous = v;
    }
    EXPECT_EQ(progress.values.back(), 100);
  }
}

std::int64_t MemoryOf(const LineList& lines) {
  std::int64_t bytes = 0;
  for (const auto& l : lines) bytes += static_cast<std::int64_t>(l->MemoryBytes());
  return bytes;
}

TEST(EngineSampling, MemoryBudgetStopsLikeBreakAndKeepsNothingHalfBuilt) {
  Fixture f;
  SamplingGrid grid;
  std::string error;
  ASSERT_TRUE(MakeSamplingGrid(0.5, 0.5 + 400 * OneDay, TimeStepIndexOf("1h"), grid, error));
  // The slow technique first: its few lines fit a budget that the fast one's pass.
  const std::vector<TechniqueJob> jobs{f.jobs[1], f.jobs[0]};
  LineList slowOnly, all;
  ASSERT_TRUE(CalculateHistory({jobs[0]}, f.natal, grid, f.measure, nullptr, slowOnly, {4, 64}));
  ASSERT_TRUE(CalculateHistory(jobs, f.natal, grid, f.measure, nullptr, all, {4, 64}));
  // The finished lines are only a starting guess, as building them may take more. The budget grows
  // by a quarter, 1000 to 1250 to 1562, until the slow technique passes alone; probe is emptied
  // between attempts.
  std::int64_t fits = MemoryOf(slowOnly);
  for (LineList probe; !CalculateHistory({jobs[0]}, f.natal, grid, f.measure, nullptr, probe,
                                         {4, 64, fits});
       probe.clear())
    fits += fits / 4;
  // Guarantees that the second technique cannot fit into the budget that just suffices for the
  // first.
  ASSERT_GT(MemoryOf(all), 2 * fits);
  struct Case { std::int64_t budget; bool keepsFirst; };
  for (const Case& c : {Case{fits / 8, false}, Case{fits, true}}) {
    SCOPED_TRACE(c.budget);
    f.calls = 0;
    LineList out;
    RecordingProgress progress;
    SamplingOptions options{4, 64, c.budget};
    const CalculationResult r = CalculateHistory(jobs, f.natal, grid, f.measure, &progress, out, options);
    EXPECT_FALSE(r);
    // The result converts to false for any early end, so the reason has to be read from end.
    EXPECT_EQ(r.end, CalculationResult::End::OverBudget);
    EXPECT_EQ(progress.stops, 1);
    if (c.keepsFirst) {
      ExpectSameLines(slowOnly, out);
      EXPECT_LT(f.calls.load(), 2 * grid.n);  // stopped within the second technique
    } else {
      EXPECT_TRUE(out.empty());
      EXPECT_LT(f.calls.load(), grid.n);  // stopped within the first technique
    }
  }
  // Within the budget nothing changes.
  LineList out;
  // Four times the finished size plus 1 MiB, again to cover what is needed while building.
  SamplingOptions roomy{4, 64, MemoryOf(all) * 4 + (1 << 20)};
  EXPECT_TRUE(CalculateHistory(jobs, f.natal, grid, f.measure, nullptr, out, roomy));
  ExpectSameLines(all, out);
  EXPECT_GT(DefaultMemoryBudget(), std::int64_t{1} << 26);
  EXPECT_NE(OverBudgetMessage(1 << 30).find("too long for the time step"), std::string::npos);
}

}  // namespace
}  // namespace orva
