// The positions of a ".TSJ" record: the one place where chart files compute a chart.
#include "chartdata/chartdb.h"
#include "core/chart.h"

namespace orva {

// The chart of a ".TSJ" record: computed from its moment with speeds and without sidereal
// correction, for objects 0..9 and 15..39.
bool RefreshTsjPositions(const ChartDbRecord& record, TsjRecord& tsj) {
  ChartRecord chart;
  chart.AstName = record.AstName;
  DbRecordToMoment(record, chart.Moment);
  for (int i = 0; i < ObjectCount; ++i) chart.Mask[static_cast<std::size_t>(i)] = (i <= 9 || i >= 15) ? 1 : 0;
  if (!CalcChartEx(chart, 0, 1, Undefined)) return false;
  // The letter at 18 belongs to the header: a stored record keeps whatever it holds there.
  const unsigned char letter = tsj[18];
  FillTsjPositions(chart, tsj);
  tsj[18] = letter;
  return true;
}

bool DbRecordToTsjRecord(const ChartDbRecord& record, TsjRecord& tsj) {
  TsjRecord made{};
  TsjRecordHeader(record, made);
  if (!RefreshTsjPositions(record, made)) return false;
  tsj = made;
  return true;
}

}  // namespace orva
