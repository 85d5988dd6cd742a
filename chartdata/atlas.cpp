// The town atlas of the program folder.
#include "chartdata/atlas.h"

#include <filesystem>
#include <system_error>

#include "core/settings.h"

namespace orva {

bool AtlasAvailable() {
  std::error_code ec;
  return std::filesystem::is_regular_file(ProgramFolder() + "TOWNS.NDX", ec) &&
         std::filesystem::is_regular_file(ProgramFolder() + "TOWNS.ND", ec);
}

}  // namespace orva
