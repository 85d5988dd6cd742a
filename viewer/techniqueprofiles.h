#pragma once
// Technique profiles ("*.als"): the main window's time step and span with the user settings of
// every technique, saved and loaded by the user under any name.

#include <string>

#include "viewer/sampling.h"
#include "viewer/techniques.h"

namespace orva {

inline constexpr const char* ProfileSuffix = "als";
inline constexpr const char* ProfileFilter = "Techniques Profile (*.als)";

// What a profile holds besides the technique settings.
struct TechniqueProfile {
  int TmeStep = DefaultTimeStepIndex;  // the index of the main window's step list
  double TimeSpan = 365.0; // T(TMax) - T(TMin), in days
};

// The spans a loaded profile may set, in days: at least 30 minutes, at most a thousand years.
inline constexpr double ProfileMinSpan = 1.0 / 48.0;
inline constexpr double ProfileMaxSpan = 365250.0;

// Writes the step, the span and the settings of every technique into the file; its other
// sections and keys stay. False, with the reason, when the file could not be written (or exists
// but could not be read); it is then left as it was.
bool SaveTechniqueProfile(const std::string& fileName, const TechniqueProfile& profile,
                          const TScanList& scans, std::string* error = nullptr);

// Reads a profile: a step outside the step list becomes the default step, a span that is not a
// number becomes a year and any other is brought into ProfileMinSpan..ProfileMaxSpan; then
// every technique reads its settings. False, with the reason, when the file is missing or cannot
// be read: nothing is changed then.
bool LoadTechniqueProfile(const std::string& fileName, TScanList& scans, TechniqueProfile& profile,
                          std::string* error = nullptr);

}  // namespace orva
