// A calculation with the bodies from the interpolated ephemeris against the same calculation
// with every position computed directly: each shipped technique over a year at one minute
// gives the same lines with the same events, each within a second (one test per technique, so
// that they run side by side).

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

  static Outcome Run(const TScanList& scans, const ChartRecord& natal, const SamplingGrid& grid, bool interpolate) {
    const MomentRecord local = testing::Local();
    Outcome o;
    SamplingOptions options;
    options.interpolate = interpolate;
    o.result = CalculateAll(scans, natal, local, grid, nullptr, o.lines, options);
    return o;
  }
};

TEST_P(EngineInterpolation, ShippedTechniqueGivesTheDirectLinesAndEvents) {
  TScanList scans;
  ASSERT_TRUE(scans.LoadFromFile(std::string(ORVA_DATA_DIR) + "/OrvaS.scn"));
  ASSERT_EQ(scans.Count(), 21);
  for (int i = 0; i < scans.Count(); ++i) scans.Items(i).Use = i == GetParam();
  RecordProperty("technique", scans.Items(GetParam()).SectionName);
  // Saint Petersburg: the Sun's day and night there reach the blend of key 2's diurnal
  // position with its quarter arcs.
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
