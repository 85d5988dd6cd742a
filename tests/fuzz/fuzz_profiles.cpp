// Fuzz entry point: the input is a technique profile ("*.als"). It loads into a list of three
// techniques with its step and span in their ranges; saved again, it loads as the same profile,
// and every section and key the save did not write stays as it was.
#include "core/ini.h"
#include "fuzz_scans.h"
#include "fuzz_support.h"
#include "viewer/techniqueprofiles.h"
#include "viewer/techniques.h"

using namespace orva;
using namespace orva::fuzz;

namespace {

// A transit, a progression with house cusps, and a moving point.
constexpr const char* Techniques =
    "[T]\nName=Transits\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nAdditionalI=0\nTransitCoordFrom=1\nCuspFromObj=-1\n"
    "[P]\nName=Progressions\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=365.25\nAdditionalI=0\nTransitCoordFrom=0\n"
    "CuspFromObj=27\n"
    "[M]\nName=Point\nKind=3\nMPKind=0\nMPBeginPoint=0\nMPDegrPerYear=1\n";

void LoadTechniques(TScanList& scans) {
  LoadScans(Techniques, scans);
  FUZZ_CHECK(scans.Count() == 3);
}

void CheckProfile(const TechniqueProfile& p) {
  FUZZ_CHECK(p.TmeStep >= 0 && p.TmeStep < TimeStepCount);
  FUZZ_CHECK(p.TimeSpan >= ProfileMinSpan && p.TimeSpan <= ProfileMaxSpan);
}

bool IsWritten(const TScanList& scans, std::string_view section, std::string_view key) {
  if (IniNamesEqual(section, "OPTIONS")) return IniNamesEqual(key, "TmeStep") || IniNamesEqual(key, "TimeSpan");
  return IsScanSettingsKey(scans, section, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = Folder() / "profile.als";
  WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
  TScanList scans;
  LoadTechniques(scans);
  TechniqueProfile profile;
  FUZZ_CHECK(LoadTechniqueProfile(file.string(), scans, profile));
  CheckProfile(profile);

  const TSpecIniFile before(file.string());
  FUZZ_CHECK(SaveTechniqueProfile(file.string(), profile, scans));
  const TSpecIniFile after(file.string());
  CheckIniKept(before, after, [&](std::string_view s, std::string_view k) { return IsWritten(scans, s, k); });

  TScanList again;
  LoadTechniques(again);
  TechniqueProfile back;
  FUZZ_CHECK(LoadTechniqueProfile(file.string(), again, back));
  FUZZ_CHECK(back.TmeStep == profile.TmeStep && SameReal(back.TimeSpan, profile.TimeSpan));
  for (int i = 0; i < scans.Count(); ++i) FUZZ_CHECK(SameScanSettings(scans.Items(i), again.Items(i)));
  return 0;
}
