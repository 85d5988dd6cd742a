// Charts from the interpolated ephemeris against the same charts computed directly: random runs
// of moments over 1800..2100 with every object and several settings, the choice of the
// direct path, and values that do not depend on which reader built a segment.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "core/chart.h"
#include "core/conv.h"
#include "core/interpolatedephemeris.h"
#include "core/settings.h"
#include "core/timescale.h"

namespace orva {
namespace {

constexpr double Limit = 0.001 / 3600.0;  // degrees
constexpr double RelativeLimit = 0.001 / 206264.806;

double AngleGap(double a, double b) {
  if (a == b) return 0.0;
  if (IsUndefined(a) || IsUndefined(b)) return 1e300;
  return std::fabs(AngleDifference(a, b));
}

double RelativeGap(double a, double b) {
  if (a == b) return 0.0;
  if (IsUndefined(a) || IsUndefined(b)) return 1e300;
  return std::fabs(a / b - 1.0);
}

struct SettingsCase {
  std::uint8_t light, topocentric, meanNode, deltaT, houses;
};

class InterpolatedEphemerisTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettings(); }
  void TearDown() override { ResetSettings(); }
};

// Every object of a chart, every table: the bodies within 0.001" (distances within 0.001" of
// a radian), the points derived from them alike, and the angles exactly as computed directly
// unless the house system starts from the Sun.
TEST_F(InterpolatedEphemerisTest, RandomRunsAgreeWithTheDirectChartEverywhere) {
  const SettingsCase cases[] = {
      {0, 1, 0, 1, 0},  // the program's start-up rules
      {1, 0, 1, 1, 7},  // light time, mean node, solar houses
      {0, 0, 0, 0, 1},  // no Delta T, Placidus
      {1, 1, 0, 1, 4},
  };
  // Spacings from a direction's and a progression's at one minute, through the finest time
  // step, to ones where only the slow bodies interpolate.
  const double spacings[] = {OneDay / 1440.0 / TropicalYear / TropicalYear, OneDay / 1440.0 / TropicalYear,
                             OneDay / 8640.0, OneDay / 1440.0, OneDay / 48.0, OneDay / 4.0};
  std::mt19937_64 rng(20260101);
  std::uniform_real_distribution<double> start(DateToCenturies(1800, 1, 1, 0.0), DateToCenturies(2100, 1, 1, 0.0));
  std::uniform_real_distribution<double> latitude(-65.0, 65.0), longitude(-180.0, 180.0);

  double worst = 0.0, worstRelative = 0.0;
  std::int64_t built = 0;
  int run = 0;
  for (const SettingsCase& sc : cases) {
    UpdateSettings([&](Settings& s) {
      s.LightTimeFlag = sc.light;
      s.TopocentricFlag = sc.topocentric;
      s.MeanNodeFlag = sc.meanNode;
      s.DeltaTMode = sc.deltaT;
      s.HouseSystem = sc.houses;
      s.PolarHouseMode = 1;
    });
    const SettingsPtr settings = CurrentSettings();
    for (double spacing : spacings) {
      for (int r = 0; r < 2; ++r, ++run) {
        auto ephemeris = std::make_shared<InterpolatedEphemeris>(ApparentOptionsOf(*settings));
        EphemerisCursor cursor(ephemeris, PlanForSpacing(spacing));
        ChartRecord chart;
        chart.Mask.fill(1);
        // The lunation searches cost much and use no body of the source: a few runs take them.
        if (run % 8 != 0) chart.Mask[15] = chart.Mask[16] = chart.Mask[17] = 0;
        chart.Moment.DLatitude = DecimalToSexagesimal(latitude(rng));
        chart.Moment.DLongitude = DecimalToSexagesimal(longitude(rng));
        const double t0 = start(rng);
        const int count = run % 8 == 0 ? 20 : 120;
        for (int i = 0; i < count; ++i) {
          chart.T = t0 + i * spacing;
          CenturiesToMoment(chart.Moment, chart.T);
          ChartRecord direct = chart, interpolated = chart;
          ASSERT_TRUE(ComputeChartObjects(direct, chart.T, *settings, {}));
          ASSERT_TRUE(ComputeChartObjects(interpolated, chart.T, *settings, {}, cursor));
          const std::string where = "run " + std::to_string(run) + " moment " + std::to_string(chart.T);
          for (int o = 0; o < ObjectCount; ++o) {
            const auto k = static_cast<std::size_t>(o);
            const bool angle = (o >= 18 && o <= 29) || o == 38 || o == 39;
            if (angle && sc.houses != 7) {
              ASSERT_EQ(direct.GeoLong[k], interpolated.GeoLong[k]) << where << " object " << o;
            }
            for (auto table : {&ChartRecord::GeoLong, &ChartRecord::Helio, &ChartRecord::Sidereal,
                                      &ChartRecord::Draconic}) {
              const double gap = AngleGap((direct.*table)[k], (interpolated.*table)[k]);
              worst = std::max(worst, gap);
              ASSERT_LE(gap, Limit) << where << " object " << o;
            }
          }
          for (std::size_t b = 0; b < 10; ++b) {
            for (auto table : {&ChartRecord::GeoLat, &ChartRecord::RVur, &ChartRecord::Decl,
                                      &ChartRecord::HelioLat}) {
              const double gap = AngleGap((direct.*table)[b], (interpolated.*table)[b]);
              worst = std::max(worst, gap);
              ASSERT_LE(gap, Limit) << where << " body " << b;
            }
            for (auto table : {&ChartRecord::GeoDistance, &ChartRecord::HelioDistance}) {
              const double gap = RelativeGap((direct.*table)[b], (interpolated.*table)[b]);
              worstRelative = std::max(worstRelative, gap);
              ASSERT_LE(gap, RelativeLimit) << where << " body " << b;
            }
          }
          ASSERT_LE(AngleGap(direct.TopoMoonLong, interpolated.TopoMoonLong), Limit) << where;
          ASSERT_LE(AngleGap(direct.TopoMoonLat, interpolated.TopoMoonLat), Limit) << where;
        }
        built += ephemeris->SegmentsBuilt();
      }
    }
  }
  EXPECT_GT(built, 0);  // the runs did interpolate
  RecordProperty("worst_arcsec", std::to_string(worst * 3600.0));
  RecordProperty("worst_relative_distance", std::to_string(worstRelative));
}

TEST_F(InterpolatedEphemerisTest, CoarseSpacingsKeepTheDirectSeries) {
  // The Moon's segments hold a day: at one minute it interpolates, at six hours it does not,
  // while the slow planets still do.
  EXPECT_TRUE(InterpolationPays(1, OneDay / 1440.0));
  EXPECT_FALSE(InterpolationPays(1, OneDay / 4.0));
  EXPECT_TRUE(InterpolationPays(9, OneDay / 4.0));
  for (int b = 0; b < InterpolatedBodyCount; ++b) {
    EXPECT_FALSE(InterpolationPays(b, 7.0 * OneDay)) << b;
    EXPECT_FALSE(InterpolationPays(b, 0.0)) << b;
    EXPECT_FALSE(InterpolationPays(b, std::nan(""))) << b;
  }
  EXPECT_FALSE(InterpolationPays(10, OneDay / 1440.0));

  // Segments as short as still hold four thousand moments: a day of the Moon at one minute,
  // half of it at ten seconds, and far less along a progression.
  EXPECT_EQ(PlanForSpacing(OneDay / 1440.0).scale[1], 0);
  EXPECT_EQ(PlanForSpacing(OneDay / 8640.0).scale[1], 1);
  EXPECT_EQ(PlanForSpacing(OneDay / 1440.0 / TropicalYear).scale[1], 7);
  EXPECT_EQ(PlanForSpacing(OneDay / 4.0).scale[1], NotInterpolated);
  // The topocentric positions turn with the day: six-hour segments at one minute, none at
  // half an hour, where the planets still interpolate.
  EXPECT_EQ(PlanForSpacing(OneDay / 1440.0).topocentricScale, 0);
  EXPECT_EQ(PlanForSpacing(OneDay / 48.0).topocentricScale, NotInterpolated);
  EXPECT_NE(PlanForSpacing(OneDay / 48.0).scale[9], NotInterpolated);
  for (double spacing : {OneDay / 8640.0 / TropicalYear / TropicalYear, OneDay / 1440.0, OneDay}) {
    const InterpolationPlan plan = PlanForSpacing(spacing);
    for (int b = 0; b < InterpolatedBodyCount; ++b) {
      const int scale = plan.scale[static_cast<std::size_t>(b)];
      if (scale == NotInterpolated) continue;
      const double moments = InterpolatedEphemeris::SegmentLength(b, scale) / spacing;
      EXPECT_TRUE(moments >= MomentsPerSegment || scale == 0) << b << " " << spacing;
      EXPECT_TRUE(moments < 2.0 * MomentsPerSegment || scale == 0 || scale == MaxSegmentScale) << b;
    }
  }

  // A cursor that interpolates nothing gives the direct positions to the bit.
  const ApparentOptions opt = ApparentOptionsOf(*CurrentSettings());
  EphemerisCursor none(std::make_shared<InterpolatedEphemeris>(opt), PlanForSpacing(0.0));
  const double T = DateToCenturies(1990, 5, 5, 12.0);
  SunApparent a, b;
  SunApparentPosition(T, opt, a);
  none.Sun(T, b);
  EXPECT_EQ(a.Longitude, b.Longitude);
  EXPECT_EQ(a.Last.T, b.Last.T);
}

TEST_F(InterpolatedEphemerisTest, UranusAndNeptuneBefore1600AndOtherOptionsComputeDirectly) {
  const ApparentOptions opt = ApparentOptionsOf(*CurrentSettings());
  const InterpolationPlan all = PlanForSpacing(OneDay / 1440.0);
  EphemerisCursor cursor(std::make_shared<InterpolatedEphemeris>(opt), all);
  const double T = DateToCenturies(1599, 3, 1, 0.0);
  SunApparent sun;
  SunApparentPosition(T, opt, sun);
  for (int planet : {7, 8}) {
    PlanetApparent direct, read;
    ASSERT_TRUE(PlanetApparentPosition(planet, T, sun.Last, opt, direct));
    ASSERT_TRUE(cursor.Planet(planet, T, sun.Last, read));
    EXPECT_EQ(direct.Longitude, read.Longitude) << planet;  // the classical theory, bit for bit
    EXPECT_EQ(direct.Declination, read.Declination) << planet;
  }

  // A chart computed on settings that the source was not made for ignores the source.
  ChartRecord c;
  c.Mask.fill(0);
  for (int o = 0; o <= 9; ++o) c.Mask[static_cast<std::size_t>(o)] = 1;
  c.T = DateToCenturies(2000, 1, 1, 0.0);
  Settings other = *CurrentSettings();
  other.LightTimeFlag = 1;
  ChartRecord direct = c, viaSource = c;
  ASSERT_TRUE(ComputeChartObjects(direct, Undefined, other, {}));
  ASSERT_TRUE(ComputeChartObjects(viaSource, Undefined, other, {}, cursor));
  EXPECT_EQ(direct.GeoLong, viaSource.GeoLong);
  EXPECT_EQ(direct.Decl, viaSource.Decl);
}

// A segment is a function of its place on the grid alone: readers that reach the same moments
// in another order, or after the store dropped its segments, read the same bits.
TEST_F(InterpolatedEphemerisTest, ValuesDoNotDependOnWhoBuiltTheSegment) {
  const ApparentOptions opt = ApparentOptionsOf(*CurrentSettings());
  const InterpolationPlan all = PlanForSpacing(OneDay / 1440.0);
  auto shared = std::make_shared<InterpolatedEphemeris>(opt);
  EphemerisCursor forward(shared, all);
  EphemerisCursor backward(shared, all);
  EphemerisCursor alone(std::make_shared<InterpolatedEphemeris>(opt), all);
  const double t0 = DateToCenturies(2031, 7, 1, 0.0);
  const int n = 400;
  std::vector<MoonApparent> f(n), b(n);
  for (int i = 0; i < n; ++i) forward.Moon(t0 + i * OneDay / 7.0, f[static_cast<std::size_t>(i)]);
  for (int i = n - 1; i >= 0; --i) backward.Moon(t0 + i * OneDay / 7.0, b[static_cast<std::size_t>(i)]);
  for (int i = 0; i < n; ++i) {
    MoonApparent a;
    alone.Moon(t0 + i * OneDay / 7.0, a);
    // The Sun's longitude read alone is the longitude of the whole Sun, to the bit.
    SunApparent sun;
    alone.Sun(t0 + i * OneDay / 7.0, sun);
    ASSERT_EQ(sun.Longitude, alone.SunLongitude(t0 + i * OneDay / 7.0)) << i;
    const auto k = static_cast<std::size_t>(i);
    ASSERT_EQ(f[k].Longitude, b[k].Longitude) << i;
    ASSERT_EQ(f[k].Longitude, a.Longitude) << i;
    ASSERT_EQ(f[k].Distance, a.Distance) << i;
  }

  // More segments of one body than a store keeps: it starts over and reads the same values.
  const double spacing = SegmentLayoutOf(1).days * OneDay;
  const double first = DateToCenturies(1900, 1, 1, 0.0);
  MoonApparent before;
  forward.Moon(first, before);
  for (std::size_t i = 1; i <= InterpolatedEphemeris::MaxSegmentsPerBody + 1; ++i) {
    MoonApparent m;
    forward.Moon(first + static_cast<double>(i) * spacing, m);
  }
  EphemerisCursor late(shared, all);
  MoonApparent again;
  late.Moon(first, again);
  EXPECT_EQ(before.Longitude, again.Longitude);
}

}  // namespace
}  // namespace orva
