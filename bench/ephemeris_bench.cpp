// Cost of one moment's Sun, Moon and eight planets.

#include <benchmark/benchmark.h>

#include "core/planets.h"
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
