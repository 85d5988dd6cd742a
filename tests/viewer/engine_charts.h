#pragma once
// The natal chart and the local moment that the engine tests share: 3 November 1982, 14:15 at
// Saint Petersburg, with the Sun .. Pluto, the Ascendant and (unless asked otherwise) the MC
// taking part; followed from 10 February 2026, 6:00 at Moscow.

#include "core/chart.h"
#include "core/chartrecord.h"
#include "core/types.h"

namespace orva::testing {

inline ChartRecord Natal(bool withMC = true) {
  ChartRecord c;
  c.Moment.IYear = 1982;
  c.Moment.IMonth = 11;
  c.Moment.IDay = 3;
  c.Moment.DHNatal = 14.25;
  c.Moment.DGreen = 3.0;
  c.Moment.DLatitude = 59.57;
  c.Moment.DLongitude = 30.19;
  c.Mask.fill(0);
  for (int o = 0; o <= 9; ++o) c.Mask[static_cast<std::size_t>(o)] = 1;
  c.Mask[18] = 1;
  if (withMC) c.Mask[27] = 1;
  CalcChart(c, 0, Undefined);
  return c;
}

inline MomentRecord Local() {
  MomentRecord m;
  m.IYear = 2026;
  m.IMonth = 2;
  m.IDay = 10;
  m.DHNatal = 6.0;
  m.DGreen = 3.0;
  m.DLatitude = 55.45;
  m.DLongitude = 37.35;
  return m;
}

}  // namespace orva::testing
