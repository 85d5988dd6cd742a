#pragma once
// The whole program's start: the viewer's start-up and windows, with the working set of
// charts 0..2 that the chart data side keeps.

#include <memory>
#include <string>

#include "viewer/gui/programstart.h"

namespace orva {

std::unique_ptr<OrvaProgram> StartOrvaS(const std::string& programFolder);

}  // namespace orva
