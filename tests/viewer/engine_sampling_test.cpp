// Sampling: the grid of Calculate, threads giving the same lines as one thread, progress
// bands and the break.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>

#include "core/types.h"
#include "engine_fakes.h"
#include "viewer/sampling.h"

namespace orva {
namespace {

constexpr double U = Undefined;
constexpr double Hour = OneDay / 24.0;

TEST(EngineSamplingGrid, CountAndEndMoment) {
  struct Case {
    double spanHours;
    const char* step;
    std::int64_t n;
    double endHours;
  };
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
    EXPECT_NEAR(tMin + c.endHours * Hour, g.T2, 1e-13);
    EXPECT_EQ(g.T1, SampleMoment(g.T1, g.T2, g.n, 0));
    EXPECT_EQ(g.T2, SampleMoment(g.T1, g.T2, g.n, g.n - 1));
  }
  EXPECT_EQ(TimeStepIndexOf("12h"), DefaultTimeStepIndex);
  EXPECT_EQ(TimeStepIndexOf("2h"), -1);
  EXPECT_DOUBLE_EQ(TimeStepT(99), TimeStepT(8));
}

TEST(EngineSamplingGrid, TooManySamplesRefusedWithSpanAndStep) {
  SamplingGrid g;
  g.n = 7;
  std::string error;
  // Ten million years at 10 s: about 3e13 samples.
  EXPECT_FALSE(MakeSamplingGrid(0.0, 1e5, TimeStepIndexOf("10s"), g, error));
  EXPECT_EQ(g.n, 7);
  EXPECT_NE(error.find("10s"), std::string::npos) << error;
  EXPECT_NE(error.find("days"), std::string::npos) << error;
  EXPECT_FALSE(MakeSamplingGrid(0.0, std::nan(""), 0, g, error));
}

// Linear motions in degrees per day from T = 0.5; declinations of objects 0..9 likewise.
class LinearComputer : public MovedChartComputer {
 public:
  struct Motion {
    int object;
    double start, rate, declStart, declRate;
  };
  LinearComputer(std::vector<Motion> motions, std::atomic<int>* calls, std::atomic<bool>* disorder)
      : motions_(std::move(motions)), calls_(calls), disorder_(disorder) {}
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
  double last_ = -1e300;
};

class RecordingProgress : public CalculationProgress {
 public:
  explicit RecordingProgress(int breakAfter = -1) : breakAfter_(breakAfter) {}
  void Start(const std::string&, const std::string& text, bool showBreak) override {
    ++starts;
    EXPECT_EQ(text, "Calculate ...");
    EXPECT_TRUE(showBreak);
  }
  void SetProgress(int percent) override { values.push_back(percent); }
  void Stop() override { ++stops; }
  bool Broken() const override { return breakAfter_ >= 0 && ++reads_ > breakAfter_; }
  int starts = 0, stops = 0;
  std::vector<int> values;

 private:
  int breakAfter_;
  mutable std::atomic<int> reads_{0};
};

struct Fixture {
  std::atomic<int> calls{0};
  std::atomic<bool> disorder{false};
  NatalPoints natal;
  std::vector<TechniqueJob> jobs;
  testing::FakeMeasure measure;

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
    job.factory = [this, motions] { return std::make_unique<LinearComputer>(motions, &calls, &disorder); };
    jobs.push_back(std::move(job));
  }
};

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
  ASSERT_TRUE(CalculateHistory(f.jobs, f.natal, grid, f.measure, nullptr, many, {8, 37}));
  EXPECT_FALSE(f.disorder.load()) << "a computer was called with moments out of order";
  ASSERT_GT(one.size(), 20u);
  ExpectSameLines(one, many);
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
  EXPECT_NE(std::find(progress.values.begin(), progress.values.end(), 50), progress.values.end());
  EXPECT_EQ(progress.values.back(), 100);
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

}  // namespace
}  // namespace orva
