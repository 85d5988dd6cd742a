#pragma once
// The history text of the print preview: every line of the list, in list order, as a header
// followed by one text per event.

#include <string>
#include <vector>

#include "viewer/lines.h"

namespace orva {

// "******** " + the line's text with its technique + " **********", then GetEventText (style 0)
// of each of its events in their order, dates in the given zone.
void BuildHistoryText(const LineList& lines, double zoneHours, std::vector<std::string>& out);
// The same lines joined, each ended by a line feed.
std::string HistoryText(const LineList& lines, double zoneHours);

}  // namespace orva
