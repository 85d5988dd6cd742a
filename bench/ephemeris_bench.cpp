// Cost of one moment's Sun, Moon and eight planets, computed by the series and read from the
// interpolated ephemeris.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/interpolatedephemeris.h"
#include "core/planets.h"
#include "core/spherical.h"
#include "core/sunmoon.h"

namespace {

using namespace orva;

// The theories alone: SUN200, MOON and the eight heliocentric series, each
// planet turned geocentric.
void BM_SeriesOneMoment(benchmark::State& state) {
  double T = 0.2;
  for (auto _ : state) {
    double LS, BS, RS, L, B, R;
    SunPosition(T, LS, BS, RS);
    benchmark::DoNotOptimize(LS);
    MoonPosition(T, L, B, R);
    benchmark::DoNotOptimize(L);
    for (int k = 2; k <= 9; ++k) {
      PlanetSeriesOf(k)(T, L, B, R);
      GeocentricVectors v;
      GeocentricPosition(T, L, B, R, LS, BS, RS, PlanetCodeOf(k), GeometricMode, v);
      benchmark::DoNotOptimize(v);
    }
    T += 1.0 / 525960.0;  // one minute
  }
}
BENCHMARK(BM_SeriesOneMoment);

// The apparent positions a chart takes: Sun, Moon and the eight planets with
// right ascension, declination and the nutation.
void BM_ApparentOneMoment(benchmark::State& state) {
  ApparentOptions opt;
  opt.LightTimeFlag = static_cast<std::uint8_t>(state.range(0));
  double T = 1.2;
  for (auto _ : state) {
    SunApparent sun;
    SunApparentPosition(T, opt, sun);
    MoonApparent moon;
    MoonApparentPosition(T, opt, moon);
    benchmark::DoNotOptimize(moon);
    for (int k = 2; k <= 9; ++k) {
      PlanetApparent p;
      PlanetApparentPosition(k, T, sun.Last, opt, p);
      benchmark::DoNotOptimize(p);
    }
    T += 1.0 / 525960.0;
  }
}
BENCHMARK(BM_ApparentOneMoment)->Arg(0)->Arg(1);

// The same positions read from the interpolated ephemeris one minute apart (segments built as
// the moments reach them, as a calculation does).
void BM_InterpolatedOneMoment(benchmark::State& state) {
  ApparentOptions opt;
  opt.LightTimeFlag = static_cast<std::uint8_t>(state.range(0));
  const double step = 1.0 / 525960.0;
  EphemerisCursor cursor(std::make_shared<InterpolatedEphemeris>(opt), PlanForSpacing(step));
  double T = 1.2;
  for (auto _ : state) {
    SunApparent sun;
    cursor.Sun(T, sun);
    MoonApparent moon;
    cursor.Moon(T, moon);
    benchmark::DoNotOptimize(moon);
    for (int k = 2; k <= 9; ++k) {
      PlanetApparent p;
      cursor.Planet(k, T, sun.Last, p);
      benchmark::DoNotOptimize(p);
    }
    T += step;
  }
}
BENCHMARK(BM_InterpolatedOneMoment)->Arg(0)->Arg(1);

void BM_MoonPosition(benchmark::State& state) {
  double T = 0.2;
  for (auto _ : state) {
    double L, B, R;
    MoonPosition(T, L, B, R);
    benchmark::DoNotOptimize(L);
    T += 1.0 / 525960.0;
  }
}
BENCHMARK(BM_MoonPosition);

}  // namespace
