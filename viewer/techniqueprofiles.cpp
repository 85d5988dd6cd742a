// Technique profiles: the time step, the span and every technique's settings in one ini file.
#include "viewer/techniqueprofiles.h"

#include <algorithm>
#include <cmath>

#include "core/ini.h"
#include "viewer/sampling.h"

namespace orva {

namespace {

constexpr const char* Options = "OPTIONS";

}  // namespace

bool SaveTechniqueProfile(const std::string& fileName, const TechniqueProfile& profile,
                          const TScanList& scans, std::string* error) {
  return RewriteIniFile(
      fileName,
      [&](TSpecIniFile& ini) {
        ini.WriteInteger(Options, "TmeStep", profile.TmeStep);
        ini.WriteFloat(Options, "TimeSpan", profile.TimeSpan);
        scans.SaveSettings(ini);
      },
      error);
}

bool LoadTechniqueProfile(const std::string& fileName, TScanList& scans, TechniqueProfile& profile,
                          std::string* error) {
  const TSpecIniFile ini(fileName);
  if (!IniFileRead(ini, error)) return false;
  TechniqueProfile p;
  p.TmeStep = ini.ReadInteger(Options, "TmeStep", DefaultTimeStepIndex);
  // A step the list does not have is calculated as 12 h: show it as that.
  if (p.TmeStep < 0 || p.TmeStep >= TimeStepCount) p.TmeStep = DefaultTimeStepIndex;
  ini.ReadFloat(Options, "TimeSpan", p.TimeSpan, 365.0);
  if (!std::isfinite(p.TimeSpan)) p.TimeSpan = 365.0;
  p.TimeSpan = std::clamp(p.TimeSpan, ProfileMinSpan, ProfileMaxSpan);
  scans.LoadSettings(ini);
  profile = p;
  return true;
}

}  // namespace orva
