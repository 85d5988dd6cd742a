#pragma once
// The notes editor of a chart: a free text kept in the chart's notes file.

#include <string>

namespace orva {

// Edits the named notes file (UTF-8 path); true when the user accepted.
bool EditNotesFile(const std::string& fileName);

}  // namespace orva
