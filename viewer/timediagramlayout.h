#pragma once
// The arithmetic of the time diagram without any drawing: the bands of rows (one band per
// technique in use, sized by how many visible events its lines carry), the row of every
// line, the time under the pointer and the events near a marked moment.

#include <optional>
#include <string>
#include <vector>

#include "viewer/lines.h"

namespace orva {

class TScan;
class TScanList;

// The band of a technique after LayoutDiagramRows: its first row and its number of rows (the
// layout values are kept with the technique, TScan::DiagramLayout).
int DiagramBandStart(const TScan& scan);
int DiagramBandRows(const TScan& scan);
double DiagramBandShare(const TScan& scan);

// Lays the rows out: the number of rows is `requestedRows`, or the number of techniques in use
// when that is larger; each technique in use gets a share of them by the weight of its lines
// (visible events + 1 per line), at least one row, and the rows add up to the total exactly;
// then every line of a technique in use takes the row of its band where its visible events
// lie farthest from those of the lines placed before it (an empty row at once). Every line's
// row is laid out anew; lines of a technique not in use (or not in the list) get row -1.
// Returns the number of rows.
int LayoutDiagramRows(TScanList& scans, LineList& lines, int requestedRows);

// The smallest time distance between a visible event of `line` and a visible event of any
// other line of `lines` whose row is `row`; none when there is no such pair.
std::optional<double> RowGap(const LineList& lines, int row, const TOrvaDDyn& line);

// The time at `pos` on an axis from lo (T1) to hi (T2); T1 when lo = hi.
double DiagramPointerTime(double T1, double T2, int pos, int lo, int hi);
// The time that `pixels` pixels of an axis of `extent` pixels cover (extent 0 counts as 1).
double DiagramPixelTime(double T1, double T2, int extent, int pixels);

// The texts (GetEventTextWithScan, style 0, in the zone) of every event of every line, in
// list and event order, whatever its kind, that lies within `window` of `marker`.
std::vector<std::string> EventsNearMarker(const LineList& lines, double marker, double window,
                                          double zoneHours);

}  // namespace orva
