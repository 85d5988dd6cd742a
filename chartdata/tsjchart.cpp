#include "chartdata/chartdb.h"

namespace orva {

// The chart of a ".TSJ" record: computed from its moment with speeds and without sidereal
// correction, for objects 0..9 and 15..39.
bool DbRecordToTsjRecord(const ChartDbRecord& record, TsjRecord& tsj) {
  ChartRecord chart;
  chart.AstName = record.AstName;
  DbRecordToMoment(record, chart.Moment);
  for (int i = 0; i < ObjectCount; ++i) chart.Mask[static_cast<std::size_t>(i)] = (i <= 9 || i >= 15) ? 1 : 0;
  // The chart computation is not in the build yet.
  (void)chart;
  (void)tsj;
  return false;
}

}  // namespace orva
