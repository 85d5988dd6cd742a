#pragma once
// The natal chart and the span start that the history benchmarks share: 14 June 1975, 9:30
// at Moscow, with the Sun .. Pluto, the Ascendant and the MC taking part (the other cusps
// without aspects), followed from 1 January 2026, 0:00 local time.

#include "core/chart.h"
#include "core/chartrecord.h"
#include "core/types.h"

namespace orva {

inline ChartRecord BenchNatal() {
  ChartRecord natal;
  natal.Moment.IYear = 1975;
  natal.Moment.IMonth = 6;
  natal.Moment.IDay = 14;
  natal.Moment.DHNatal = 9.3;
  natal.Moment.DGreen = 3.0;
  natal.Moment.DLatitude = 55.45;
  natal.Moment.DLongitude = 37.35;
  natal.Mask.fill(0);
  for (int o = 0; o <= 9; ++o) natal.Mask[static_cast<std::size_t>(o)] = 1;
  for (int o = 18; o <= 29; ++o) natal.Mask[static_cast<std::size_t>(o)] = 9;
  natal.Mask[18] = natal.Mask[27] = 1;
  CalcChart(natal, 0, Undefined);
  return natal;
}

inline MomentRecord BenchSpanStart(const ChartRecord& natal) {
  MomentRecord local = natal.Moment;
  local.IYear = 2026;
  local.IMonth = 1;
  local.IDay = 1;
  local.DHNatal = 0.0;
  return local;
}

}  // namespace orva
