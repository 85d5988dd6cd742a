/*
 * Starts the program with a callback that builds the working set from ChartSlots().
 */
#include "chartdata/gui/OrvaSMain.h"

#include "chartdata/chartdb.h"

namespace orva {

std::unique_ptr<OrvaProgram> StartOrvaS(const std::string& programFolder) {
  return StartProgram(programFolder, [] { CreateOperatingBase(); });
}

}  // namespace orva
