#pragma once
// The two time bounds of the main window after one of them was edited in the chart data dialog.

#include "core/chartrecord.h"

namespace orva {

// After TMin (minEdited) or TMax was edited: the other bound takes the edited one's zone, place,
// latitude, longitude and height and keeps its instant (its date and clock time are read again in
// the new zone); bounds in the wrong order are exchanged whole; TMax is moved to TMin + 30 minutes
// when it lies less than that after TMin.
void SettleTimeBounds(MomentRecord& tmin, MomentRecord& tmax, bool minEdited);

// The last two rules alone: bounds in the wrong order are exchanged whole, and TMax is moved to
// TMin + 30 minutes when it lies less than that after TMin.
void OrderTimeBounds(MomentRecord& tmin, MomentRecord& tmax);

}  // namespace orva
