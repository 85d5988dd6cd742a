#pragma once
// The chart computation: fills a chart record for its moment and place with
// the 40 objects in every coordinate table, the house cusps, the lunar
// points, eclipses and prenatal new moon, the parts, East Point, Vertex and
// formula point, the sidereal and draconic tables and, on request, speeds.
//
// Re-entrant: everything a computation needs lives in the call, so two
// threads can compute two charts at once. A computation started again on the
// same thread while one is running there (a callback of the first) is
// refused.

#include <string_view>

#include "core/chartrecord.h"
#include "core/interpolatedephemeris.h"
#include "core/settings.h"

namespace orva {

// True while a chart computation runs on the calling thread.
bool ChartBusy();

// Mode 0 derives T from the chart's moment (local time minus the zone);
// mode 1 takes the chart's T and rewrites the moment's date and clock time
// for it. siderealSwitch Undefined asks for no sidereal correction (Sidereal
// equals GeoLong); any other value asks for it. The "later" tables are set to
// Undefined. False when the call was refused (the chart is then unchanged) or
// the mode is neither 0 nor 1.
bool CalcChart(ChartRecord& chart, int mode, double siderealSwitch);

// As CalcChart; withSpeeds 1 also fills DailyMotion of the wanted objects
// 0..9 and the tables 40 seconds later.
bool CalcChartEx(ChartRecord& chart, int mode, int withSpeeds, double siderealSwitch);

// The computation itself for the chart's T, with the current settings or the
// given ones.
bool ComputeChartObjects(ChartRecord& chart, double siderealSwitch);
bool ComputeChartObjects(ChartRecord& chart, double siderealSwitch, const Settings& settings,
                         std::string_view formula);
// The same with the Sun, the Moon and the planets taken from `bodies` (an interpolated
// ephemeris along a run of moments). A source computed with other options than the settings
// give is not used: the positions are then computed directly.
bool ComputeChartObjects(ChartRecord& chart, double siderealSwitch, const Settings& settings,
                         std::string_view formula, BodyPositionSource& bodies);

// The Vertex for a sidereal angle (RAMC, degrees), obliquity and geographic
// latitude: the western intersection of the prime vertical with the
// ecliptic. (The East Point is EastPointLongitude of core/houses.h.)
double VertexLongitude(double ramc, double obliquity, double latitude);

}  // namespace orva
