#pragma once
// Shared pieces of the technique entry points: a techniques file an input becomes, the user
// settings of two techniques compared (a real written with 10 decimals reads back within 1e-10),
// and the keys those settings are kept under.

#include <cmath>
#include <string_view>

#include "core/ini.h"
#include "fuzz_support.h"
#include "viewer/techniques.h"

namespace orva::fuzz {

// Writes the bytes as the techniques file "OrvaS.scn" of the fuzz folder and loads it.
inline fs::path LoadScans(std::string_view bytes, TScanList& scans) {
  const fs::path file = Folder() / "OrvaS.scn";
  WriteFile(file, bytes);
  FUZZ_CHECK(scans.LoadFromFile(file.string()));
  return file;
}

inline bool SameReal(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= 1e-10;
}

inline bool SameScanSettings(const TScan& a, const TScan& b) {
  for (int g = 0; g < 2; ++g)
    for (int n = 0; n < 6; ++n)
      if (!SameReal(a.ScanOrbTable[g][n], b.ScanOrbTable[g][n])) return false;
  return a.Use == b.Use && a.Aspects == b.Aspects && a.Situation == b.Situation && a.Maska == b.Maska;
}

// True for a key of the user settings of a technique of the list, in that technique's section.
inline bool IsScanSettingsKey(const TScanList& scans, std::string_view section, std::string_view key) {
  bool technique = false;
  for (int i = 0; i < scans.Count() && !technique; ++i) technique = IniNamesEqual(scans.Items(i).SectionName, section);
  if (!technique) return false;
  for (const char* k : {"Use", "Scan_Aspects", "Scan_Situation", "Scan_Maska"})
    if (IniNamesEqual(key, k)) return true;
  for (int g = 0; g < 2; ++g)
    for (int n = 0; n < 6; ++n)
      if (IniNamesEqual(key, TScan::OrbKey(g, n))) return true;
  return false;
}

}  // namespace orva::fuzz
