#pragma once
// The town atlas of the program folder.

namespace orva {

// True when both "TOWNS.NDX" and "TOWNS.ND" exist in the program folder.
bool AtlasAvailable();

}  // namespace orva
