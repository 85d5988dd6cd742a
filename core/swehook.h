#pragma once
// The hook for an outside ephemeris library, Swiss Ephemeris. The program reaches the library
// only through four entry points, bound at start-up by loading the library's runtime (Debian's
// libswe2.0) at run time; without it the hook stays unbound, the library is not available and
// every computation uses the program's own series.

#include <cstdint>
#include <string>

namespace orva {

struct Settings;

// The four entry points as the program calls them.
struct ExternalEphemerisEntryPoints {
  void (*SetPath)(const char* folder) = nullptr;
  double (*JulianDay)(std::int32_t year, std::int32_t month, std::int32_t day, double hour,
                      std::int32_t gregorian) = nullptr;
  std::int32_t (*ComputeBody)(double jd, std::int32_t body, std::int32_t flags, double* results,
                              char* error) = nullptr;
  void (*Close)() = nullptr;
  bool Bound() const { return SetPath && JulianDay && ComputeBody; }
};

// Flag words passed to the compute-body entry point.
inline constexpr std::int32_t LibraryFlagTruePosition = 16;
inline constexpr std::int32_t LibraryFlagHeliocentric = 8;

// The shared object of the library's runtime.
inline constexpr const char* ExternalEphemerisLibraryName = "libswe.so.2.0";

// Loads the library (dlopen) and binds the four entry points to its swe_set_ephe_path,
// swe_julday, swe_calc_ut and swe_close. False, with the hook left unbound, when the library
// cannot be loaded or lacks one of them. The library stays loaded until the program ends.
bool BindExternalEphemeris(const char* libraryName = ExternalEphemerisLibraryName);
// Binds the hook to the given entry points (a library double in tests); `perThreadState` says
// that the library keeps its state per thread, so that threads may call it side by side.
void BindExternalEphemeris(const ExternalEphemerisEntryPoints& library, bool perThreadState);
// Back to unbound (tests).
void UnbindExternalEphemeris();

// True while the hook is bound.
bool ExternalEphemerisAvailable();

// The folder passed to the set-path entry point for the main folder setting: its built-in
// default "c:\Orvantis\ephe\" (a Windows folder) stands for the library's own default folders,
// asked for with no folder at all (null).
const char* MainLibraryFolder(const std::string& setting);

// One body's values from the library, as the chart takes them over (each one
// that is not Undefined). False when the library is not bound or a call fails.
struct LibraryBodyValues {
  double GeoLong, GeoLat, GeoDistance, RVur, Decl, Helio, HelioLat, HelioDistance;
};
bool LibraryBodyPosition(int body, double T, LibraryBodyValues& values);
// The same with the folders and the light-time flag of the given settings.
bool LibraryBodyPosition(const Settings& settings, int body, double T, LibraryBodyValues& values);
// The same with the given folder settings in place of the settings' folders.
bool LibraryBodyPosition(const std::string& mainFolder, const std::string& additionalFolder, int body,
                         double T, LibraryBodyValues& values);
// The same through the given entry points, folders (null: the library's default) and
// light-time setting, on the calling thread alone.
bool LibraryBodyPosition(const ExternalEphemerisEntryPoints& library, const char* mainFolder,
                         const char* additionalFolder, int lightTime, int body, double T,
                         LibraryBodyValues& values);

// The Gregorian calendar date of T (every date, also before 1582), for the
// Julian-day entry point. Years are counted as the library counts them
// (astronomical: 0 is 1 BC, -1 is 2 BC).
void CenturiesToGregorianDate(double T, std::int32_t& year, std::int32_t& month, std::int32_t& day,
                              double& hour);

// Unit start and end: the start leaves the hook as it is; the end calls close when the hook is
// bound (each thread that used the library also closes its own files when it ends).
void ExternalEphemerisInit();
void ExternalEphemerisDone();

}  // namespace orva
