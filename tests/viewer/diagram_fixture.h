#pragma once
// For the time diagram tests: the shipped techniques, and lines whose events lie at chosen
// samples.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/types.h"
#include "viewer/lines.h"
#include "viewer/techniques.h"

namespace orva::testing {

// The shipped techniques file (21 techniques), none of them in use.
inline std::unique_ptr<TScanList> ShippedTechniques() {
  auto scans = std::make_unique<TScanList>();
  EXPECT_TRUE(scans->LoadFromFile(std::string(ORVA_DATA_DIR) + "/OrvaS.scn"));
  for (int i = 0; i < scans->Count(); ++i) scans->Items(i).Use = false;
  return scans;
}

// Lines run from T1 = 0 to T2 = 1 in 101 samples: sample k lies at k / 100.
constexpr int kSamples = 101;
inline double SampleT(int k) { return k / 100.0; }

// A natal line of `technique` in orb over each span [from, to) of samples: a BEGIN at `from`
// (unless it is 0), an END at `to` (unless it is the end), and a CULMINATION inside.
inline std::unique_ptr<TOrvaDDyn> SpanLine(const TScan* technique,
                                           const std::vector<std::pair<int, int>>& spans,
                                           int aspect = 1) {
  DynLineParams p;
  p.technique = technique;
  p.kind = LineKind::lkNatal;
  p.movingObject = 0;
  p.natalObject = 1;
  p.aspect = aspect;
  p.orb = 1.0;
  std::vector<double> d(kSamples, Undefined);
  for (const auto& [from, to] : spans) {
    const double length = to - from;
    for (int k = from; k < to; ++k) d[static_cast<std::size_t>(k)] = 0.5 - (k - from + 0.25) / length;
  }
  LineBuilder b(p, 0.0, 1.0, kSamples, 180.0);
  for (double v : d) b.AddDeviation(v);
  auto line = b.Finish();
  EXPECT_NE(line, nullptr);
  return line;
}

}  // namespace orva::testing
