/*
 * Asks an outside ephemeris library for one body's geocentric and heliocentric place and reports
 * failure when it cannot. The shorter LibraryBodyPosition forms fill in settings and the unbound
 * entry points, then pass to the fullest one, which sets a folder and runs TryOnce, with a second
 * folder as fallback. TryOnce converts T to a calendar date, has the library turn that into a
 * Julian day, and makes two compute calls.
 */
#include "core/swehook.h"

#include <cmath>

#include "core/settings.h"
#include "core/spherical.h"
#include "core/types.h"

namespace orva {

namespace {

// Never bound in this program.
const ExternalEphemerisEntryPoints UnboundLibrary{};

// Callers may use v only on true: if the heliocentric call fails, the geocentric values are
// already filled in.
bool TryOnce(const ExternalEphemerisEntryPoints& lib, int lightTime, int body, double T,
             LibraryBodyValues& v) {
  v = {Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined};
  std::int32_t y = 0, m = 0, d = 0;
  double hour = 0.0;
  CenturiesToGregorianDate(T, y, m, d, hour);
  const double jd = lib.JulianDay(y, m, d, hour, 1);
  double res[6] = {0, 0, 0, 0, 0, 0};
  char err[256] = {0};
  const std::int32_t geoFlags = lightTime ? 0 : LibraryFlagTruePosition;
  if (lib.ComputeBody(jd, body, geoFlags, res, err) == -1) return false;
  // A longitude or distance of exactly 0 counts as no value and stays Undefined, while a latitude
  // of 0 is copied. Right ascension and declination are derived from the longitude, so they depend
  // on the same test.
  if (res[0] != 0.0) v.GeoLong = res[0];
  v.GeoLat = res[1];
  if (res[2] != 0.0) v.GeoDistance = res[2];
  if (res[0] != 0.0) EclipticToRaDec(res[0], res[1], T, v.RVur, v.Decl);
  const std::int32_t helioFlags =
      lightTime ? LibraryFlagHeliocentric : LibraryFlagHeliocentric + LibraryFlagTruePosition;
  double hel[6] = {0, 0, 0, 0, 0, 0};
  if (lib.ComputeBody(jd, body, helioFlags, hel, err) == -1) return false;
  if (hel[0] != 0.0) v.Helio = hel[0];
  v.HelioLat = hel[1];
  if (hel[2] != 0.0) v.HelioDistance = hel[2];
  return true;
}

}  // namespace

bool ExternalEphemerisAvailable() { return UnboundLibrary.Bound(); }

bool LibraryBodyPosition(int body, double T, LibraryBodyValues& values) {
  // Held in a local through the call, since the folder pointers point into its strings.
  const SettingsPtr s = CurrentSettings();
  return LibraryBodyPosition(UnboundLibrary, s->LibraryPath[0].c_str(), s->LibraryPath[1].c_str(),
                             s->LightTimeFlag, body, T, values);
}

bool LibraryBodyPosition(const char* mainFolder, const char* additionalFolder, int body, double T,
                         LibraryBodyValues& values) {
  return LibraryBodyPosition(UnboundLibrary, mainFolder, additionalFolder,
                             CurrentSettings()->LightTimeFlag, body, T, values);
}

bool LibraryBodyPosition(const ExternalEphemerisEntryPoints& library, const char* mainFolder,
                         const char* additionalFolder, int lightTime, int body, double T,
                         LibraryBodyValues& values) {
  values = {Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined};
  // values is already reset here, so an early return leaves every field Undefined.
  if (!library.Bound() || !std::isfinite(T)) return false;
  library.SetPath(mainFolder);
  if (TryOnce(library, lightTime, body, T, values)) return true;
  if (additionalFolder == nullptr || additionalFolder[0] == '\0') return false;
  library.SetPath(additionalFolder);
  return TryOnce(library, lightTime, body, T, values);
}

void CenturiesToGregorianDate(double T, std::int32_t& year, std::int32_t& month, std::int32_t& day,
                              double& hour) {
  // The half day moves the day boundary from noon to midnight. T = 0 gives j = 2415020.5 and,
  // through the steps below, e = 13 and dayf = 31.5: 31 December 1899, 12h.
  const double j = T * 36525.0 + 2415020.0 + 0.5;
  const double z = std::floor(j);
  const double f = j - z;
  // Applied without the 1582 test in JulianDayToDate, in keeping with the Gregorian flag 1 that
  // TryOnce passes.
  const double alpha = std::trunc((z - 1867216.25) / 36524.25);
  const double a = z + 1.0 + alpha - std::trunc(alpha / 4.0);
  const double b = a + 1524.0;
  const double c = std::trunc((b - 122.1) / 365.25);
  const double d = std::trunc(365.25 * c);
  const double e = std::trunc((b - d) / 30.6001);
  const double dayf = b - d - std::trunc(30.6001 * e) + f;
  // e of 14 and 15 are January and February, which belong to the next calendar year, hence 4715
  // instead of 4716.
  const double mon = e < 13.5 ? e - 1.0 : e - 13.0;
  const double yr = mon > 2.5 ? c - 4716.0 : c - 4715.0;
  month = static_cast<std::int32_t>(mon);
  year = static_cast<std::int32_t>(yr);
  day = static_cast<std::int32_t>(std::trunc(dayf));
  hour = (dayf - std::trunc(dayf)) * 24.0;
}

void ExternalEphemerisInit() {}

void ExternalEphemerisDone() {
  // Close is tested by itself because Bound() does not cover it.
  if (UnboundLibrary.Close != nullptr) UnboundLibrary.Close();
}

}  // namespace orva
