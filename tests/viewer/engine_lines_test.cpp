// Lines and events: deviations to events, ingresses, and the enumeration of a technique's
// lines over linear motions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/types.h"
#include "engine_fakes.h"
#include "viewer/lines.h"

namespace orva {
namespace {

// Checks how sampled deviations and positions become lines with BEGIN, CULMINATION and END events,
// first through LineBuilder alone and then through TechniqueLines, which picks the object pairs
// and aspects itself. Samples are fed in time order, Finish hands over the lines, and small
// helpers reduce these to plain values that can be compared with tables worked out by hand. Where
// exact times matter the time span equals the sample count less one, so that event times read as
// sample numbers. The last tests cover harmony and visibility, which depend on shared line
// settings and therefore reset them first.
constexpr double U = Undefined;

struct Ev {
  EventKind kind;
  double at;  // in sample units
  // Only ingress events carry a sign. ExpectEvents compares it for aspect events too, so those
  // must keep 0.
  int sign = 0;
};

// Builds an aspect line over n = devs.size() samples spanning T1 = 0 .. T2 = n - 1, so that an
// event time reads directly in sample units.
std::unique_ptr<TOrvaDDyn> AspectLine(const std::vector<double>& devs, double orb = 1.0,
                                      double halfSpacing = 180.0) {
  DynLineParams p;
  p.kind = LineKind::lkNatal;
  p.aspect = 1;
  p.orb = orb;
  const auto n = static_cast<std::int64_t>(devs.size());
  // The end time is n - 1, not n: both ends are samples, and only then does sample k fall at time
  // k.
  LineBuilder b(p, 0.0, static_cast<double>(n - 1), n, halfSpacing);
  for (double d : devs) b.AddDeviation(d);
  return b.Finish();
}

std::unique_ptr<TOrvaDDyn> IngressLine(const std::vector<double>& pos) {
  DynLineParams p;
  p.kind = LineKind::lkIngress;
  p.ingressObject = 0;
  const auto n = static_cast<std::int64_t>(pos.size());
  LineBuilder b(p, 0.0, static_cast<double>(n - 1), n, 180.0);
  // Ingresses are found from the positions themselves, so they go in through AddPosition and the
  // orb plays no part.
  for (double x : pos) b.AddPosition(x);
  return b.Finish();
}

std::vector<Ev> EventsOf(const TOrvaDDyn& line) {
  std::vector<Ev> out;
  for (const auto& e : line.Events()) out.push_back({e.kind, e.T, e.sign});
  return out;
}

void ExpectEvents(const std::vector<Ev>& want, const std::vector<Ev>& got) {
  // ASSERT needs a void function and leaves only this helper, not the calling test. It also keeps
  // the loop from reading past the shorter list.
  ASSERT_EQ(want.size(), got.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].kind, got[i].kind) << "event " << i;
    // Crossings are interpolated and land on fractions such as 4/7, so times are compared with a
    // small tolerance.
    EXPECT_NEAR(want[i].at, got[i].at, 1e-9) << "event " << i;
    EXPECT_EQ(want[i].sign, got[i].sign) << "event " << i;
  }
}

TEST(EngineLineEvents, DeviationSequencesGiveTheirEvents) {
  using K = EventKind;
  struct Case {
    const char* name;
    std::vector<double> devs;
    std::vector<Ev> events;
  };
  // BEGIN lies at the first sample in orb and END at the first one out of it again, without
  // interpolation; a line in orb at either end of the span lacks that event. A culmination is
  // interpolated between two samples: from 0.1 at sample 3 to -0.3 at sample 4 it lies at 3 + 0.1
  // / 0.4 = 3.25. A sample of exactly zero belongs to two neighbouring pairs and must still count
  // once.
  const std::vector<Case> cases = {
      {"crossing interpolated", {0.4, -0.3}, {{K::ekCulmination, 4.0 / 7}}},
      {"exact zero counted once, at that sample", {0.4, 0.0, -0.3}, {{K::ekCulmination, 1}}},
      {"zero touched and left on the same side", {0.4, 0.0, 0.3}, {{K::ekCulmination, 1}}},
      {"zeros in a row give one culmination", {0.4, 0.0, 0.0, -0.3}, {{K::ekCulmination, 1}}},
      {"zero at the first sample", {0.0, -0.2, -0.5}, {{K::ekCulmination, 0}}},
      {"zero as the first sample in orb", {U, 0.0, -0.5, U},
       {{K::ekBegin, 1}, {K::ekCulmination, 1}, {K::ekEnd, 3}}},
      {"begin, crossing, end", {U, U, 0.5, 0.1, -0.3, U, U},
       {{K::ekBegin, 2}, {K::ekCulmination, 3.25}, {K::ekEnd, 5}}},
      {"in orb all along: no begin, no end", {0.9, 0.5, -0.5, -0.9}, {{K::ekCulmination, 1.5}}},
      {"in orb from the first to the last sample without exactness", {0.9, 0.5, 0.3}, {}},
      {"two passages", {U, 0.5, -0.5, U, -0.6, 0.2, U},
       {{K::ekBegin, 1}, {K::ekCulmination, 1.5}, {K::ekEnd, 3}, {K::ekBegin, 4},
        {K::ekCulmination, 4.75}, {K::ekEnd, 6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto line = AspectLine(c.devs);
    ASSERT_NE(line, nullptr);
    ExpectEvents(c.events, EventsOf(*line));
  }
}

TEST(EngineLineEvents, JumpAcrossTheMidpointOfTwoAspectPointsIsNoCulmination) {
  // Orb 30 around a 22.5-degree aspect (points 45 degrees apart): -21.5 -> +21.5 is the switch
  // from one aspect point to the other, not an exact aspect.
  auto line = AspectLine({-20.0, -21.5, 21.5, 20.0}, 30.0, 22.5);
  ASSERT_NE(line, nullptr);
  // The deviation jumps by 43 of the 45 degrees between the points. The line itself exists, since
  // it is in orb all along; it just has no events.
  EXPECT_TRUE(line->Events().empty());
  // With the same orb a passage through the exact aspect still culminates.
  auto real = AspectLine({21.5, 20.0, 1.0, -1.0, -3.0}, 30.0, 22.5);
  ASSERT_NE(real, nullptr);
  // From 1.0 to -1.0 the change is only 2 degrees, with the zero halfway between samples 2 and 3.
  ExpectEvents({{EventKind::ekCulmination, 2.5}}, EventsOf(*real));
  // A real crossing at a coarse step (Sun at one day, orb 1) is kept although the jump equals the orb.
  auto coarse = AspectLine({0.6, -0.4}, 1.0, 90.0);
  ASSERT_NE(coarse, nullptr);
  ExpectEvents({{EventKind::ekCulmination, 0.6}}, EventsOf(*coarse));
}

TEST(EngineLineEvents, NeverInOrbIsEmptyAndRunsHoldOnlyInOrbSamples) {
  EXPECT_EQ(AspectLine({U, U, U}), nullptr);
  auto line = AspectLine({U, 0.5, 0.4, U, U, U, -0.2, U});
  ASSERT_NE(line, nullptr);
  // The count covers the whole span, including samples out of orb, although only the two runs hold
  // values.
  EXPECT_EQ(line->DeviationCount(), 8);
  ASSERT_EQ(line->Runs().size(), 2u);
  EXPECT_EQ(line->Runs()[0].first, 1);
  EXPECT_EQ(line->Runs()[0].values.size(), 2u);
  EXPECT_EQ(line->Runs()[1].first, 6);
  const std::vector<double> want = {U, 0.5, 0.4, U, U, U, -0.2, U};
  for (std::int64_t i = 0; i < 8; ++i) {
    const double w = want[static_cast<std::size_t>(i)];
    // Deviations are kept in single precision, so the expected value must be rounded through float
    // as well; 0.4 as a double would not compare equal. Outside the runs Undefined comes back
    // unrounded.
    EXPECT_EQ(line->Deviation(i), w == U ? U : static_cast<double>(static_cast<float>(w)));
  }
}

TEST(EngineLineEvents, IngressesAndTheirBoundaries) {
  struct Case {
    const char* name;
    std::vector<double> pos;
    std::vector<Ev> events;
  };
  using K = EventKind;
  // The sign is the one entered, counted from 1 in steps of 30 degrees, so moving backward gives
  // the lower one. From 0.1 back to 359.7 the path is 0.4 degrees and the boundary comes after 0.1
  // of it, a quarter of the step, into sign 12.
  const std::vector<Case> cases = {
      {"forward into sign 2", {29.9, 30.1}, {{K::ekBegin, 0.5, 2}}},
      {"backward into sign 1 at its end", {30.1, 29.9}, {{K::ekBegin, 0.5, 1}}},
      {"across the wrap", {359.9, 0.1}, {{K::ekBegin, 0.5, 1}}},
      {"backward across the wrap", {0.1, 359.7}, {{K::ekBegin, 0.25, 12}}},
      {"no sign change", {10.0, 20.0, 29.0}, {}},
      // Pairs with a position not computed are skipped instead of read as sign 86.
      {"undefined samples skipped", {29.9, U, 30.1, 30.2, U}, {}},
      {"undefined then a real ingress", {U, 59.0, 61.0}, {{K::ekBegin, 1.5, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto line = IngressLine(c.pos);
    if (c.events.empty()) {
      // An ingress line without events is dropped, unlike an aspect line, which stays if it was
      // ever in orb.
      EXPECT_EQ(line, nullptr);
      continue;
    }
    ASSERT_NE(line, nullptr);
    // Ingress lines store no deviations at all.
    EXPECT_EQ(line->DeviationCount(), 0);
    ExpectEvents(c.events, EventsOf(*line));
  }
}

// Linear motions: object o moves from start[o] at rate[o] degrees per sample.
SeriesBlock LinearBlock(std::int64_t first, std::int64_t count, const std::vector<int>& objects,
                        const std::vector<double>& start, const std::vector<double>& rate) {
  SeriesBlock b;
  b.first = first;
  b.count = count;
  for (std::size_t k = 0; k < objects.size(); ++k) {
    auto& s = b.longitude[static_cast<std::size_t>(objects[k])];
    // The position follows from the absolute sample number, not the place in the block, so
    // neighbouring blocks join into the same motion as one long block. Objects not listed keep an
    // empty series.
    for (std::int64_t i = first; i < first + count; ++i)
      s.push_back(testing::Mod360(start[k] + rate[k] * static_cast<double>(i)));
  }
  return b;
}

struct LineId {
  LineKind kind;
  int a, b, aspect;
  // Lets whole lists be compared at once, and with them the order of the lines.
  bool operator==(const LineId&) const = default;
};

std::vector<LineId> Ids(const LineList& lines) {
  std::vector<LineId> out;
  for (const auto& l : lines) {
    const auto& p = l->params;
    if (p.kind == LineKind::lkNatal) out.push_back({p.kind, p.movingObject, p.natalObject, p.aspect});
    // The two objects keep the order in which the line holds them, so a swapped pair counts as a
    // difference.
    if (p.kind == LineKind::lkMutual) out.push_back({p.kind, p.objectA, p.objectB, p.aspect});
    if (p.kind == LineKind::lkIngress) out.push_back({p.kind, p.ingressObject, -1, 0});
  }
  return out;
}

TEST(EngineTechniqueLines, EnumerationOrderPairsAndMasks) {
  testing::FakeMeasure measure;
  TechniqueLineSetup setup;
  setup.mask[0] = 1;
  setup.mask[1] = 1;
  setup.mask[2] = 9;  // moved without aspects: no line
  setup.aspects = {1, 5};
  setup.natalLines = setup.mutualLines = setup.ingressLines = true;
  setup.orb = 5.0;
  NatalPoints natal;
  natal.longitude.fill(U);
  natal.mask[3] = 1;
  natal.longitude[3] = 100.0;
  // Point 4 shares the longitude of point 3, so nothing but its mask value keeps it from giving
  // the same lines.
  natal.mask[4] = 9;  // used without aspects: no line
  natal.longitude[4] = 100.0;
  // Over 100 samples: object 0 from 85 at 0.3/sample passes 100 (conjunction, exact at 50)
  // and enters sign 4 at 90; object 1 from 282.05 at -0.1/sample opposes natal 3 from the start
  // (exact at 20.5) and stays in sign 10; the pair 0/1 is in opposition around sample 42.6.
  TechniqueLines lines(setup, natal, 0.0, 99.0, 100, measure);
  // Object 2 gets a motion that comes within orb of 100 degrees and changes sign many times;
  // without its mask value of 9 it would add lines.
  lines.Feed(LinearBlock(0, 100, {0, 1, 2}, {85.0, 282.05, 0.0}, {0.3, -0.1, 1.0}));
  LineList out;
  lines.Finish(out);
  // Natal lines come first, then mutual, then ingress. Combinations that are never in orb, such as
  // object 0 opposing natal 3, leave no line.
  const std::vector<LineId> want = {
      {LineKind::lkNatal, 0, 3, 1},
      {LineKind::lkNatal, 1, 3, 5},
      {LineKind::lkMutual, 0, 1, 5},
      {LineKind::lkIngress, 0, -1, 0},
  };
  EXPECT_EQ(want, Ids(out));
  ASSERT_EQ(out.size(), 4u);
  using K = EventKind;
  // The distance is 15 - 0.3k degrees. It falls below 5 after k = 33.3, so sample 34 begins, and
  // it reaches 5 on the far side after 66.7, so sample 67 ends.
  ExpectEvents({{K::ekBegin, 34}, {K::ekCulmination, 50}, {K::ekEnd, 67}}, EventsOf(*out[0]));
  ExpectEvents({{K::ekCulmination, 20.5}, {K::ekEnd, 71}}, EventsOf(*out[1]));
  // The two are 197.05 - 0.4k degrees apart, which is 180 at k = 17.05 / 0.4 = 42.625.
  ExpectEvents({{K::ekBegin, 31}, {K::ekCulmination, 42.625}, {K::ekEnd, 56}}, EventsOf(*out[2]));
  // Object 0 reaches 90 degrees after 5 / 0.3 samples and stops short of 120, so it enters one
  // sign only.
  ExpectEvents({{K::ekBegin, 50.0 / 3, 4}}, EventsOf(*out[3]));
}

TEST(EngineTechniqueLines, BlocksFeedLikeOneSeries) {
  testing::FakeMeasure measure;
  TechniqueLineSetup setup;
  for (int o : {0, 1, 2}) setup.mask[static_cast<std::size_t>(o)] = 1;
  setup.aspects = {1, 2, 3, 4, 5};
  setup.natalLines = setup.mutualLines = setup.ingressLines = true;
  setup.orb = 2.0;
  NatalPoints natal;
  natal.longitude.fill(U);
  for (int o : {0, 5, 9}) {
    natal.mask[static_cast<std::size_t>(o)] = 1;
    natal.longitude[static_cast<std::size_t>(o)] = 37.0 * o + 11.0;
  }
  const std::vector<int> objs = {0, 1, 2};
  const std::vector<double> start = {3.0, 200.0, 77.0}, rate = {0.9, 13.2, -1.7};
  TechniqueLines whole(setup, natal, 0.0, 1.0, 1000, measure);
  whole.Feed(LinearBlock(0, 1000, objs, start, rate));
  TechniqueLines parts(setup, natal, 0.0, 1.0, 1000, measure);
  // 137 does not divide 1000: seven full blocks are followed by one of 41, and passages in
  // progress have to carry over each seam.
  for (std::int64_t f = 0; f < 1000; f += 137) {
    const auto block = LinearBlock(f, std::min<std::int64_t>(137, 1000 - f), objs, start, rate);
    // The two calls share the block but take separate halves of the lines, so each line sees every
    // sample once. With an odd count the second half is the longer one.
    parts.Feed(block, 0, parts.LineCount() / 2);
    parts.Feed(block, parts.LineCount() / 2, parts.LineCount());
  }
  LineList a, b;
  whole.Finish(a);
  parts.Finish(b);
  ASSERT_EQ(Ids(a), Ids(b));
  ASSERT_FALSE(a.empty());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i]->Events().size(), b[i]->Events().size());
    // Times must be equal to the last bit: splitting may change the order of work but not the
    // arithmetic.
    for (std::size_t k = 0; k < a[i]->Events().size(); ++k)
      EXPECT_EQ(a[i]->Events()[k].T, b[i]->Events()[k].T);
  }
}

// Lines pass over samples that the measured steps keep out of orb: the lines, their runs of
// deviations and their events are those of feeding every sample. The motions cross 0/360, turn
// back, stand still, jump, and have undefined samples.
TEST(EngineTechniqueLines, MeasuredStepsChangeNothing) {
  testing::FakeMeasure measure;
  TechniqueLineSetup setup;
  for (int o : {0, 1, 2, 3, 4}) setup.mask[static_cast<std::size_t>(o)] = 1;
  setup.aspects = {1, 2, 3, 4, 5};
  setup.natalLines = setup.mutualLines = setup.ingressLines = true;
  setup.orb = 1.5;
  NatalPoints natal;
  natal.longitude.fill(U);
  for (int o : {0, 5, 9}) {
    natal.mask[static_cast<std::size_t>(o)] = 1;
    natal.longitude[static_cast<std::size_t>(o)] = 71.0 * o + 0.5;
  }
  const std::int64_t n = 3000;
  auto position = [](int o, std::int64_t i) {
    const double t = static_cast<double>(i);
    switch (o) {
      case 0: return testing::Mod360(350.0 + 0.05 * t);                // forward across 0
      case 1: return testing::Mod360(10.0 + 30.0 * std::sin(t / 300.0));  // turns back
      case 2: return i < 1000 ? 100.0 : testing::Mod360(100.0 + 0.2 * static_cast<double>(i - 1000));
      // A jump of nearly 180 degrees every 500 samples, which also falls inside blocks and not
      // just at their seams.
      case 3: return (i / 500) % 2 == 0 ? 40.0 + 0.001 * t : 220.0;       // jumps
      default: return i % 700 == 13 ? U : testing::Mod360(5.0 * t);       // fast, undefined at times
    }
  };
  auto run = [&](bool measured) {
    TechniqueLines lines(setup, natal, 0.0, 1.0, n, measure);
    for (std::int64_t f = 0; f < n; f += 1024) {
      SeriesBlock b;
      b.first = f;
      b.count = std::min<std::int64_t>(1024, n - f);
      for (int o = 0; o <= 4; ++o)
        for (std::int64_t i = f; i < f + b.count; ++i)
          b.longitude[static_cast<std::size_t>(o)].push_back(position(o, i));
      // The steps are taken from the finished series, so this has to follow the filling and come
      // before Feed. Without it the block is fed with no measured steps, which gives the reference
      // run.
      if (measured) b.MeasureSteps();
      lines.Feed(b);
    }
    LineList out;
    lines.Finish(out);
    return out;
  };
  const LineList every = run(false), skipping = run(true);
  ASSERT_EQ(Ids(every), Ids(skipping));
  // Guards against two short or empty lists agreeing with each other.
  ASSERT_GT(every.size(), 10u);
  for (std::size_t i = 0; i < every.size(); ++i) {
    const TOrvaDDyn& a = *every[i];
    const TOrvaDDyn& b = *skipping[i];
    EXPECT_EQ(a.DeviationCount(), b.DeviationCount());
    ASSERT_EQ(a.Runs().size(), b.Runs().size()) << i;
    for (std::size_t r = 0; r < a.Runs().size(); ++r) {
      EXPECT_EQ(a.Runs()[r].first, b.Runs()[r].first);
      EXPECT_TRUE(a.Runs()[r].values == b.Runs()[r].values);
    }
    ASSERT_EQ(a.Events().size(), b.Events().size()) << i;
    for (std::size_t k = 0; k < a.Events().size(); ++k) {
      EXPECT_EQ(a.Events()[k].T, b.Events()[k].T);
      EXPECT_EQ(a.Events()[k].kind, b.Events()[k].kind);
    }
  }

  SeriesBlock b;
  b.count = 3;
  b.longitude[0] = {359.5, 0.5, 2.0};
  b.longitude[1] = {1.0, U, 2.0};
  b.longitude[2] = {1.0, 2.0};  // shorter than the block
  b.MeasureSteps();
  // The largest step counts, measured the short way round: 359.5 to 0.5 is 1 degree, and 0.5 to
  // 2.0 is 1.5.
  EXPECT_DOUBLE_EQ(b.longitudeStep[0], 1.5);
  // A gap gives no bound on the motion, so the step is infinite and no sample can be passed over
  // on its strength; a series shorter than its block is treated alike.
  EXPECT_EQ(b.longitudeStep[1], std::numeric_limits<double>::infinity());
  EXPECT_EQ(b.longitudeStep[2], std::numeric_limits<double>::infinity());
}

TEST(EngineTechniqueLines, ParallelsUseDeclinations) {
  testing::FakeMeasure measure;
  TechniqueLineSetup setup;
  setup.mask[0] = 1;
  setup.mask[18] = 1;  // a cusp has no declination: no parallel line for it
  setup.aspects = {22, 23};
  setup.natalLines = true;
  setup.orb = 1.0;
  NatalPoints natal;
  natal.longitude.fill(U);
  natal.declination.fill(U);
  natal.mask[1] = 1;
  natal.longitude[1] = 0.0;    // a longitude that the declination would match by mistake
  natal.declination[1] = 10.0;
  auto run = [&](bool hasDecl) {
    // The setup is captured by reference and must be changed before TechniqueLines is built from
    // it.
    setup.hasDeclinations = hasDecl;
    TechniqueLines lines(setup, natal, 0.0, 9.0, 10, measure);
    SeriesBlock b;
    b.count = 10;
    for (int i = 0; i < 10; ++i) {
      b.longitude[0].push_back(10.0 + 0.001 * i);  // equal to natal 1's declination: ignored
      b.longitude[18].push_back(10.0);
      b.declination[0].push_back(9.55 + 0.1 * i);  // parallel to 10.0, exact at 4.5
    }
    // Declinations are asked for only when the setup says that they exist.
    EXPECT_EQ(hasDecl, lines.Needs().declination.test(0));
    lines.Feed(b);
    LineList out;
    lines.Finish(out);
    return out;
  };
  auto with = run(true);
  // Aspect 23 needs a sum near zero, but the two declinations add up to about 20, so only aspect
  // 22 gives a line.
  ASSERT_EQ(with.size(), 1u);
  EXPECT_EQ(with[0]->params.aspect, 22);
  // The measure has its own orb of 1/6 for declinations. The deviation is -0.45 + 0.1k, in orb
  // from k = 3 (-0.15) to 6 (0.15) and out at 7 (0.25); the setup's orb of 1 would have held all
  // ten samples.
  ExpectEvents({{EventKind::ekBegin, 3}, {EventKind::ekCulmination, 4.5}, {EventKind::ekEnd, 7}},
               EventsOf(*with[0]));
  // Without declinations the line is left out; it does not fall back on the longitudes, which are
  // near 10 as well.
  EXPECT_TRUE(run(false).empty());
}

}  // namespace
}  // namespace orva

namespace orva {
namespace {

TEST(EngineLineHarmony, AspectsAndMalefics) {
  ResetLineSettings();
  struct Case {
    LineKind kind;
    int a, b, aspect, harmony;
  };
  // Sextile and trine give 1, square and opposition -1, whatever the objects. A conjunction
  // depends on them: in a natal line the moving object decides, in a mutual line either one can
  // turn it to -1. Aspect 7 and ingresses stay neutral at 0, even for object 4, which makes a
  // mutual conjunction -1.
  const Case cases[] = {
      {LineKind::lkNatal, 0, 6, 2, 1},   {LineKind::lkNatal, 0, 6, 4, 1},
      {LineKind::lkNatal, 0, 6, 3, -1},  {LineKind::lkNatal, 0, 6, 5, -1},
      {LineKind::lkNatal, 0, 6, 1, 1},   // natal Saturn does not count
      {LineKind::lkNatal, 6, 0, 1, -1},  // moving Saturn does
      {LineKind::lkMutual, 0, 9, 1, -1}, {LineKind::lkMutual, 4, 0, 1, -1},
      {LineKind::lkMutual, 0, 1, 1, 1},  {LineKind::lkNatal, 0, 1, 7, 0},
      {LineKind::lkIngress, 4, -1, 1, 0},
  };
  for (const auto& c : cases) {
    DynLineParams p;
    p.kind = c.kind;
    p.aspect = c.aspect;
    // Each kind reads its own pair of fields, so the case's two numbers have to go where that kind
    // looks.
    if (c.kind == LineKind::lkNatal) {
      p.movingObject = c.a;
      p.natalObject = c.b;
    } else if (c.kind == LineKind::lkMutual) {
      p.objectA = c.a;
      p.objectB = c.b;
    } else {
      p.ingressObject = c.a;
    }
    EXPECT_EQ(c.harmony, GetLineHarmony(p)) << c.a << " " << c.b << " aspect " << c.aspect;
  }
}

TEST(EngineLineHarmony, VisibleEventsFollowTheSetting) {
  ResetLineSettings();
  auto line = AspectLine({U, 0.5, -0.5, U});
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(CountVisibleEvents(*line), 2);  // BEGIN and END, not the CULMINATION
  // The settings are shared by the whole process, so this change stays in force until the next
  // reset.
  CurrentLineSettings().visibleEventKinds.Include(4);
  EXPECT_EQ(CountVisibleEvents(*line), 3);
  ResetLineSettings();
  // Crosses 30 and 60 degrees; the pair 31 to 59 stays within one sign and adds nothing, which
  // leaves two events.
  auto ingress = IngressLine({29.0, 31.0, 59.0, 61.0});
  ASSERT_NE(ingress, nullptr);
  CurrentLineSettings().visibleEventKinds = ElementSet{};
  EXPECT_EQ(CountVisibleEvents(*ingress), 2);  // ingress events always show
  ResetLineSettings();
}

}  // namespace
}  // namespace orva
