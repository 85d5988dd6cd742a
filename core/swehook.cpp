#include "core/swehook.h"

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <thread>

#include "core/settings.h"
#include "core/spherical.h"
#include "core/types.h"

namespace orva {

namespace {

// One binding of the hook. Bindings are kept until the program ends, so that a thread still
// holding one may close its files with it.
struct Binding {
  ExternalEphemerisEntryPoints entry;
  // The library keeps its state (folder, open files, caches) per thread: threads call it side
  // by side, each setting its own folder. Otherwise every use of the library takes CallMutex.
  bool perThreadState = false;
};

std::mutex& BindMutex() {
  static std::mutex m;
  return m;
}

std::deque<Binding>& Bindings() {
  static std::deque<Binding> all;
  return all;
}

std::atomic<const Binding*> Current{nullptr};

// For a library whose state is shared by all threads: one use at a time.
std::mutex& CallMutex() {
  static std::mutex m;
  return m;
}

// The folder that the set-path entry point last got, for one library state; a call with the
// same folder again is left out (setting a folder closes the library's open files).
struct FolderState {
  const Binding* binding = nullptr;
  bool folderIsDefault = false;
  std::string folder;

  void Set(const Binding& b, const char* wanted) {
    const bool isDefault = wanted == nullptr;
    if (binding == &b && folderIsDefault == isDefault && (isDefault || folder == wanted)) return;
    b.entry.SetPath(wanted);
    binding = &b;
    folderIsDefault = isDefault;
    folder = isDefault ? std::string() : std::string(wanted);
  }
  void Forget() { binding = nullptr; }
};

// The calling thread's library state: a thread that used the library closes its own files
// when it ends.
struct ThreadFolderState : FolderState {
  ~ThreadFolderState() {
    if (binding != nullptr && binding->perThreadState && binding->entry.Close != nullptr) binding->entry.Close();
  }
};

thread_local ThreadFolderState ThisThreadsFolder;
FolderState SharedFolder;  // under CallMutex

constexpr LibraryBodyValues NoValues{Undefined, Undefined, Undefined, Undefined,
                                     Undefined, Undefined, Undefined, Undefined};

bool TryOnce(const ExternalEphemerisEntryPoints& lib, int lightTime, int body, double T,
             LibraryBodyValues& v) {
  v = NoValues;
  std::int32_t y = 0, m = 0, d = 0;
  double hour = 0.0;
  CenturiesToGregorianDate(T, y, m, d, hour);
  const double jd = lib.JulianDay(y, m, d, hour, 1);
  double res[6] = {0, 0, 0, 0, 0, 0};
  char err[256] = {0};
  const std::int32_t geoFlags = lightTime ? 0 : LibraryFlagTruePosition;
  if (lib.ComputeBody(jd, body, geoFlags, res, err) == -1) return false;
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

// The main folder, then once the additional folder when the main one fails.
template <class SetFolder>
bool PositionWith(const ExternalEphemerisEntryPoints& library, SetFolder setFolder, const char* mainFolder,
                  const char* additionalFolder, int lightTime, int body, double T, LibraryBodyValues& values) {
  values = NoValues;
  if (!library.Bound() || !std::isfinite(T)) return false;
  setFolder(mainFolder);
  if (TryOnce(library, lightTime, body, T, values)) return true;
  if (additionalFolder == nullptr || additionalFolder[0] == '\0') return false;
  setFolder(additionalFolder);
  return TryOnce(library, lightTime, body, T, values);
}

bool BoundPosition(const char* mainFolder, const char* additionalFolder, int lightTime, int body, double T,
                   LibraryBodyValues& values) {
  const Binding* b = Current.load(std::memory_order_acquire);
  if (b == nullptr) {
    values = NoValues;
    return false;
  }
  if (b->perThreadState) {
    return PositionWith(b->entry, [&](const char* f) { ThisThreadsFolder.Set(*b, f); }, mainFolder,
                        additionalFolder, lightTime, body, T, values);
  }
  std::lock_guard<std::mutex> lock(CallMutex());
  return PositionWith(b->entry, [&](const char* f) { SharedFolder.Set(*b, f); }, mainFolder, additionalFolder,
                      lightTime, body, T, values);
}

template <class F>
F Symbol(void* handle, const char* name) {
  return reinterpret_cast<F>(dlsym(handle, name));
}

// Whether the library keeps its state per thread: its state block "swed" is thread-local
// when it lies at another address on another thread. A library without that symbol counts as
// keeping shared state.
bool StateIsPerThread(void* handle) {
  const void* here = dlsym(handle, "swed");
  if (here == nullptr) return false;
  const void* there = nullptr;
  std::thread([&] { there = dlsym(handle, "swed"); }).join();
  return there != nullptr && there != here;
}

}  // namespace

bool BindExternalEphemeris(const char* libraryName) {
  if (libraryName == nullptr) return false;
  void* handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return false;
  ExternalEphemerisEntryPoints e;
  e.SetPath = Symbol<void (*)(const char*)>(handle, "swe_set_ephe_path");
  e.JulianDay = Symbol<double (*)(std::int32_t, std::int32_t, std::int32_t, double, std::int32_t)>(
      handle, "swe_julday");
  e.ComputeBody = Symbol<std::int32_t (*)(double, std::int32_t, std::int32_t, double*, char*)>(
      handle, "swe_calc_ut");
  e.Close = Symbol<void (*)()>(handle, "swe_close");
  if (!e.Bound() || e.Close == nullptr) {
    dlclose(handle);
    return false;
  }
  BindExternalEphemeris(e, StateIsPerThread(handle));
  return true;
}

void BindExternalEphemeris(const ExternalEphemerisEntryPoints& library, bool perThreadState) {
  std::lock_guard<std::mutex> lock(BindMutex());
  Bindings().push_back(Binding{library, perThreadState});
  Current.store(&Bindings().back(), std::memory_order_release);
}

void UnbindExternalEphemeris() {
  std::lock_guard<std::mutex> lock(BindMutex());
  Current.store(nullptr, std::memory_order_release);
}

bool ExternalEphemerisAvailable() { return Current.load(std::memory_order_acquire) != nullptr; }

const char* MainLibraryFolder(const std::string& setting) {
  return setting == DefaultLibraryFolder ? nullptr : setting.c_str();
}

bool LibraryBodyPosition(int body, double T, LibraryBodyValues& values) {
  return LibraryBodyPosition(*CurrentSettings(), body, T, values);
}

bool LibraryBodyPosition(const Settings& s, int body, double T, LibraryBodyValues& values) {
  return BoundPosition(MainLibraryFolder(s.LibraryPath[0]), s.LibraryPath[1].c_str(), s.LightTimeFlag, body, T,
                       values);
}

bool LibraryBodyPosition(const std::string& mainFolder, const std::string& additionalFolder, int body, double T,
                         LibraryBodyValues& values) {
  return BoundPosition(MainLibraryFolder(mainFolder), additionalFolder.c_str(), CurrentSettings()->LightTimeFlag,
                       body, T, values);
}

bool LibraryBodyPosition(const ExternalEphemerisEntryPoints& library, const char* mainFolder,
                         const char* additionalFolder, int lightTime, int body, double T,
                         LibraryBodyValues& values) {
  return PositionWith(library, [&](const char* f) { library.SetPath(f); }, mainFolder, additionalFolder, lightTime,
                      body, T, values);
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
  const Binding* b = Current.load(std::memory_order_acquire);
  if (b == nullptr || b->entry.Close == nullptr) return;
  if (b->perThreadState) {
    b->entry.Close();
    ThisThreadsFolder.Forget();
    return;
  }
  std::lock_guard<std::mutex> lock(CallMutex());
  b->entry.Close();
  SharedFolder.Forget();
}

}  // namespace orva
