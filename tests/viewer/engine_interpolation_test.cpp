// A calculation with the bodies from the interpolated ephemeris against the same calculation
// with every position computed directly: each shipped technique over a year at one minute
// gives the same lines with the same events, each within a second (one test per technique, so
// that they run side by side); and the same values on any threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/chart.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "viewer/sampling.h"
#include "viewer/techniques.h"
#include "engine_charts.h"

namespace orva {
namespace {

struct Outcome {
  LineList lines;
  CalculationResult result;
};

class EngineInterpolation : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ResetSettings();
    // The start-up rules of the program.
    UpdateSettings([](Settings& s) {
      s.TopocentricFlag = 1;
      s.PolarHouseMode = 1;
    });
  }
  void TearDown() override { ResetSettings(); }

  static Outcome Run(const TScanList& scans, const ChartRecord& natal, const SamplingGrid& grid, bool interpolate,
                     int threads = 0, std::int64_t blockSize = SamplingOptions{}.blockSize) {
    const MomentRecord local = testing::Local();
    Outcome o;
    SamplingOptions options;
    options.interpolate = interpolate;
    options.threads = threads;
    options.blockSize = blockSize;
    o.result = CalculateAll(scans, natal, local, grid, nullptr, o.lines, options);
    return o;
  }
};

// The searches that start from the sample before (key 2's crossing, the returns) give every
// shipped technique the same values whatever the threads and blocks: one thread against eight
// with blocks of an odd size, bit for bit.
TEST_F(EngineInterpolation, ShippedTechniquesGiveTheSameValuesOnAnyThreads) {
  TScanList scans;
  ASSERT_TRUE(scans.LoadFromFile(std::string(ORVA_DATA_DIR) + "/OrvaS.scn"));
  for (int i = 0; i < scans.Count(); ++i) scans.Items(i).Use = true;
  const ChartRecord natal = testing::Natal();
#if defined(__SANITIZE_ADDRESS__)
  const double days = 2.0;
#else
  const double days = 10.0;
#endif
  const double t1 = MomentToCenturies(testing::Local());
  SamplingGrid grid;
  std::string error;
  ASSERT_TRUE(MakeSamplingGrid(t1, t1 + days * OneDay, TimeStepIndexOf("1min"), grid, error)) << error;
  const Outcome one = Run(scans, natal, grid, true, 1);
  const Outcome eight = Run(scans, natal, grid, true, 8, 37);
  ASSERT_TRUE(one.result);
  ASSERT_TRUE(eight.result);
  ASSERT_EQ(one.lines.size(), eight.lines.size());
  for (std::size_t i = 0; i < one.lines.size(); ++i) {
    const TOrvaDDyn& a = *one.lines[i];
    const TOrvaDDyn& b = *eight.lines[i];
    const std::string what = "line " + std::to_string(i) + " of technique " + std::to_string(a.params.technique->Index);
    ASSERT_EQ(a.Events().size(), b.Events().size()) << what;
    for (std::size_t k = 0; k < a.Events().size(); ++k) EXPECT_EQ(a.Events()[k].T, b.Events()[k].T) << what;
    ASSERT_EQ(a.Runs().size(), b.Runs().size()) << what;
    for (std::size_t r = 0; r < a.Runs().size(); ++r) EXPECT_EQ(a.Runs()[r].values, b.Runs()[r].values) << what;
  }
}

TEST_P(EngineInterpolation, ShippedTechniqueGivesTheDirectLinesAndEvents) {
  TScanList scans;
  ASSERT_TRUE(scans.LoadFromFile(std::string(ORVA_DATA_DIR) + "/OrvaS.scn"));
  ASSERT_EQ(scans.Count(), 21);
  for (int i = 0; i < scans.Count(); ++i) scans.Items(i).Use = i == GetParam();
  RecordProperty("technique", scans.Items(GetParam()).SectionName);
  // Saint Petersburg: far north, where the Sun's day and night are long and short, though short
  // of the latitudes where key 2's diurnal position leaves the root of its equation.
  const ChartRecord natal = testing::Natal();
#if defined(__SANITIZE_ADDRESS__)
  const double days = 10.0;  // the sanitizer build checks memory, on a shorter span
#else
  const double days = 365.0;
#endif
  const double t1 = MomentToCenturies(testing::Local());
  SamplingGrid grid;
  std::string error;
  ASSERT_TRUE(MakeSamplingGrid(t1, t1 + days * OneDay, TimeStepIndexOf("1min"), grid, error)) << error;

  const Outcome direct = Run(scans, natal, grid, false);
  const Outcome interpolated = Run(scans, natal, grid, true);
  ASSERT_TRUE(direct.result);
  ASSERT_TRUE(interpolated.result);
  ASSERT_EQ(direct.lines.size(), interpolated.lines.size());

  double worst = 0.0;
  std::size_t events = 0;
  for (std::size_t i = 0; i < direct.lines.size(); ++i) {
    const TOrvaDDyn& a = *direct.lines[i];
    const TOrvaDDyn& b = *interpolated.lines[i];
    const std::string what = "line " + std::to_string(i) + " of technique " + std::to_string(a.params.technique->Index);
    ASSERT_EQ(a.params.technique, b.params.technique) << what;
    ASSERT_EQ(a.params.kind, b.params.kind) << what;
    ASSERT_EQ(a.params.movingObject, b.params.movingObject) << what;
    ASSERT_EQ(a.params.natalObject, b.params.natalObject) << what;
    ASSERT_EQ(a.params.objectA, b.params.objectA) << what;
    ASSERT_EQ(a.params.objectB, b.params.objectB) << what;
    ASSERT_EQ(a.params.ingressObject, b.params.ingressObject) << what;
    ASSERT_EQ(a.params.aspect, b.params.aspect) << what;
    ASSERT_EQ(a.Events().size(), b.Events().size()) << what;
    for (std::size_t k = 0; k < a.Events().size(); ++k) {
      const TOrvaSSingleEvent& e = a.Events()[k];
      const TOrvaSSingleEvent& f = b.Events()[k];
      EXPECT_EQ(e.kind, f.kind) << what << " event " << k;
      EXPECT_EQ(e.sign, f.sign) << what << " event " << k;
      const double seconds = std::fabs(e.T - f.T) / OneDay * 86400.0;
      worst = std::max(worst, seconds);
      EXPECT_LE(seconds, 1.0) << what << " event " << k;
      ++events;
    }
  }
  RecordProperty("events", std::to_string(events));
  RecordProperty("worst_seconds", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(ShippedTechniques, EngineInterpolation, ::testing::Range(0, 21));

}  // namespace
}  // namespace orva
