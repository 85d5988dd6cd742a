#pragma once
// The dormant hook for an outside ephemeris library. The program reaches such
// a library only through four entry points; in this program they are never
// bound, the library is never available, and every computation uses the
// program's own series.

#include <cstdint>

namespace orva {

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

// False for the whole run: no operation binds the library.
bool ExternalEphemerisAvailable();

// One body's values from the library, as the chart takes them over (each one
// that is not Undefined). False when the library is not bound or a call fails.
struct LibraryBodyValues {
  double GeoLong, GeoLat, GeoDistance, RVur, Decl, Helio, HelioLat, HelioDistance;
};
bool LibraryBodyPosition(int body, double T, LibraryBodyValues& values);
// The same with the given folders in place of the settings' folders.
bool LibraryBodyPosition(const char* mainFolder, const char* additionalFolder, int body, double T,
                         LibraryBodyValues& values);
// The same through the given entry points, folders and light-time setting.
bool LibraryBodyPosition(const ExternalEphemerisEntryPoints& library, const char* mainFolder,
                         const char* additionalFolder, int lightTime, int body, double T,
                         LibraryBodyValues& values);

// The Gregorian calendar date of T (every date, also before 1582), for the
// Julian-day entry point. Years are counted as the library counts them
// (astronomical: 0 is 1 BC, -1 is 2 BC).
void CenturiesToGregorianDate(double T, std::int32_t& year, std::int32_t& month, std::int32_t& day,
                              double& hour);

// Unit start and end: the library is marked unavailable; close is called when
// it is bound.
void ExternalEphemerisInit();
void ExternalEphemerisDone();

}  // namespace orva
