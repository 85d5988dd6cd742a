// Return search: the latest crossing before the start, bounded walks, and the cached finder
// equal to the plain search.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/types.h"
#include "engine_fakes.h"
#include "viewer/supportchart.h"

namespace orva {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double Second = OneDay / 86400.0;

// A Sun-like longitude: 0.9856 degrees a day with a yearly wobble.
double SunLike(double T) {
  const double d = T / OneDay;
  return testing::Mod360(280.0 + 0.98564736 * d + 1.9 * std::sin(2 * kPi * d / 365.2596));
}
// A planet-like longitude with loops: it passes some targets three times a period.
double Looping(double T) {
  const double d = T / OneDay;
  return testing::Mod360(10.0 + 1.2 * d + 40.0 * std::sin(2 * kPi * d / 116.0));
}

bool Passes(double a, double target, double b) {
  // target on the short arc between a and b, ends included
  const double ab = testing::Mod360(b - a), at = testing::Mod360(target - a);
  return ab <= 180 ? at <= ab : testing::Mod360(a - target) <= 360 - ab;
}

TEST(EngineReturnSearch, LatestCrossingAtOrBeforeTheStart) {
  struct Case {
    const char* name;
    double (*q)(double);
    double target, stepDays;
  };
  const Case cases[] = {{"sun-like", SunLike, 123.4, 30.0}, {"looping", Looping, 200.0, 2.0}};
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> when(0.9, 1.1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k = 0; k < 300; ++k) {
      const double start = when(rng);
      const auto r = FindLastCrossing(c.q, c.target, start, c.stepDays * OneDay);
      ASSERT_TRUE(r.has_value());
      ASSERT_LE(*r, start);
      // Exact to well under a second of time ...
      EXPECT_NEAR(std::remainder(c.q(*r) - c.target, 360.0), 0.0, 1e-6);
      // ... and no later crossing up to the start (checked every 10 minutes).
      double t = *r + 60 * Second, prev = c.q(t);
      for (; t + 600 * Second < start; t += 600 * Second) {
        const double next = c.q(t + 600 * Second);
        ASSERT_FALSE(Passes(prev, c.target, next)) << "a later crossing at " << t;
        prev = next;
      }
    }
  }
}

TEST(EngineReturnSearch, StartJustBeforeAReturnFindsThePreviousOne) {
  // Linear motion: crossings of 100 every 360 days, at day 100 + 360 k (from 0 at T = 0).
  auto linear = [](double T) { return testing::Mod360(T / OneDay); };
  const double at = 460.0 * OneDay;
  auto before = FindLastCrossing(linear, 100.0, at - Second, 30 * OneDay);
  ASSERT_TRUE(before);
  EXPECT_NEAR(*before / OneDay, 100.0, 1e-7);
  auto after = FindLastCrossing(linear, 100.0, at + Second, 30 * OneDay);
  ASSERT_TRUE(after);
  EXPECT_NEAR(*after / OneDay, 460.0, 1e-7);
}

TEST(EngineReturnSearch, WalkIsBounded) {
  int calls = 0;
  auto constant = [&calls](double) { ++calls; return 42.0; };
  EXPECT_FALSE(FindLastCrossing(constant, 100.0, 1.0, 2 * OneDay, 500).has_value());
  EXPECT_LE(calls, 502);
  auto undefined = [](double) { return Undefined; };
  EXPECT_FALSE(FindLastCrossing(undefined, 100.0, 1.0, 2 * OneDay).has_value());
}

TEST(EngineReturnSearch, CachedFinderEqualsThePlainSearch) {
  struct Case {
    const char* name;
    double (*q)(double);
    double target, stepDays, sampleHours;
  };
  const Case cases[] = {{"sun-like", SunLike, 77.7, 30.0, 12.0}, {"looping", Looping, 33.0, 2.0, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReturnFinder finder(c.q, c.target, c.stepDays * OneDay);
    const double t0 = 1.0;
    const int samples = static_cast<int>(2 * 365 * 24 / c.sampleHours);
    for (int i = 0; i < samples; ++i) {
      const double start = t0 + i * c.sampleHours * OneDay / 24 - 30 * Second;
      const auto plain = FindLastCrossing(c.q, c.target, start, c.stepDays * OneDay);
      const auto cached = finder.Find(start);
      ASSERT_EQ(plain.has_value(), cached.has_value());
      ASSERT_EQ(*plain, *cached) << "sample " << i;
    }
    EXPECT_LT(finder.Searches(), samples / 20);
  }
}

}  // namespace
}  // namespace orva
