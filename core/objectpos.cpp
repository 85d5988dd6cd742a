#include "core/objectpos.h"

#include "core/chart.h"
#include "core/conv.h"
#include "core/types.h"

namespace orva {

namespace {

// A scratch chart set up for one object at T, computed with the sidereal
// correction on (switch = T). False when the computation did not run.
bool ComputeOne(ChartRecord& chart, int object, double T, double lon, double lat) {
  if (object < 0 || object >= ObjectCount) return false;
  chart.Mask.fill(0);
  chart.Mask[object] = 1;
  chart.T = T;
  chart.Moment.DLongitude = DecimalToSexagesimal(lon);
  chart.Moment.DLatitude = DecimalToSexagesimal(lat);
  chart.Moment.DGreen = 0.0;
  return CalcChart(chart, 1, T);
}

}  // namespace

double ObjectLongitudeAt(int object, double T, double geoLongitude, double geoLatitude) {
  ChartRecord chart;
  if (!ComputeOne(chart, object, T, geoLongitude, geoLatitude)) return Undefined;
  return chart.GeoLong[object];
}

double ObjectSiderealLongitudeAt(int object, double T, double geoLongitude, double geoLatitude) {
  ChartRecord chart;
  if (!ComputeOne(chart, object, T, geoLongitude, geoLatitude)) return Undefined;
  return chart.Sidereal[object];
}

}  // namespace orva
