// The whole program's start: the viewer's start-up and windows with the chart data side's working set.
#include "app/start.h"

#include "chartdata/chartdb.h"

namespace orva {

std::unique_ptr<OrvaProgram> StartOrvaS(const std::string& programFolder) {
  return StartProgram(programFolder, [] { CreateOperatingBase(); });
}

}  // namespace orva
