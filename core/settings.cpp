/*
 * Publishes the program-wide settings as a shared pointer to a constant snapshot. A reader copies
 * the pointer under a short lock; a writer holds a second lock while it copies the snapshot,
 * changes the copy and swaps the pointer, so no writer's change is lost to another. The locks are
 * taken in the order writer, then slot. The folder functions keep their override under a separate
 * lock.
 */
#include "core/settings.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace orva {

ElementSet AvailableObjects() {
  ElementSet s = ElementSet::Range(0, 9);
  s |= ElementSet::Range(15, 39);
  return s;
}

RulershipTableSet DefaultRulershipTables() {
  RulershipTableSet r;
  const int rules[13] = {-1, 4, 3, 2, 1, 0, 2, 3, 9, 5, 6, 7, 8};
  const int detriment[13] = {-1, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1, 1, 2};
  const int fall[13] = {-1, 6, 4, 5, 4, 6, 3, 0, 1, 2, 5, 1, 2};
  for (int s = 1; s <= 12; ++s) {
    // The braces pick the initializer-list constructor, giving a set with one member: sign 8 gets
    // {9}, and Dominant[8] is 9.
    r.Rules[s] = ElementSet{rules[s]};
    r.Detriment[s] = ElementSet{detriment[s]};
    r.Fall[s] = ElementSet{fall[s]};
    r.Dominant[s] = static_cast<std::uint8_t>(rules[s]);
  }
  // Here {0} is the set holding object 0, not an empty set. Signs 3 and 9 are not assigned and
  // stay empty.
  r.Exalt[1] = {0};
  r.Exalt[2] = {1};
  r.Exalt[4] = {5, 8};
  r.Exalt[5] = {9};
  r.Exalt[6] = {2};
  r.Exalt[7] = {6};
  r.Exalt[8] = {7};
  r.Exalt[10] = {4};
  r.Exalt[11] = {2, 8};
  r.Exalt[12] = {3};
  return r;
}

WheelLayout DefaultWheelLayout(int which) {
  WheelLayout w{};
  if (which == 2) {
    w[0] = 1; w[1] = 220; w[2] = 300; w[3] = 4; w[4] = 630;
  } else {
    w[0] = 1; w[1] = 305; w[2] = 496; w[3] = 5; w[4] = 750;
  }
  return w;
}

Settings::Settings() { RebuildGlyphs(AspectTableSize); }

void Settings::RebuildGlyphs(int aspectCount) {
  BuildGlyphArrays(ObjectStyles, SignStyles, AspectStyles, aspectCount, ObjectGlyphs, SignGlyphs,
                   HouseGlyphs, AspectGlyphs);
}

std::atomic<std::uint8_t> StopKeyFlag{0};

namespace {

std::mutex& SettingsMutex() {
  static std::mutex m;
  return m;
}

SettingsPtr& SettingsSlot() {
  static SettingsPtr current = std::make_shared<const Settings>();
  return current;
}

std::mutex& WriterMutex() {
  static std::mutex m;
  return m;
}

std::mutex& FolderMutex() {
  static std::mutex m;
  return m;
}

std::string& FolderOverride() {
  static std::string path;
  return path;
}

std::string WithSlash(std::string p) {
  // An empty path becomes "/"; testing for it first also keeps back() off an empty string.
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

std::string ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return WithSlash(std::filesystem::current_path(ec).string());
  return WithSlash(exe.parent_path().string());
}

}  // namespace

SettingsPtr CurrentSettings() {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  return SettingsSlot();
}

void UpdateSettings(const std::function<void(Settings&)>& fn) {
  // Held across fn, so two writers cannot start from the same snapshot. The mutex is not
  // recursive: fn must not call UpdateSettings or ReplaceSettings. If fn throws, nothing is
  // published.
  std::lock_guard<std::mutex> writer(WriterMutex());
  auto next = std::make_shared<Settings>(*CurrentSettings());
  fn(*next);
  std::lock_guard<std::mutex> lock(SettingsMutex());
  SettingsSlot() = std::move(next);
}

void ReplaceSettings(Settings s) {
  auto next = std::make_shared<const Settings>(std::move(s));
  std::lock_guard<std::mutex> writer(WriterMutex());
  std::lock_guard<std::mutex> lock(SettingsMutex());
  SettingsSlot() = std::move(next);
}

void ResetSettings() {
  ReplaceSettings(Settings());
  StopKeyFlag = 0;
}

std::string ProgramFolder(const std::string& subFolder) {
  std::string base;
  {
    std::lock_guard<std::mutex> lock(FolderMutex());
    base = FolderOverride();
  }
  if (base.empty()) {
    // Resolved once, on the first call without an override; a later change of working directory
    // has no effect.
    static const std::string exeFolder = ExecutableFolder();
    base = exeFolder;
  }
  if (subFolder.empty()) return base;
  return WithSlash(base + subFolder);
}

void SetProgramFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(FolderMutex());
  FolderOverride() = path.empty() ? std::string() : WithSlash(path);
}

std::string GetWindowsFolder() {
  // A variable that is set but empty counts as unset, here and below.
  if (const char* dir = std::getenv("ORVA_WINDOWS_DIR"); dir && *dir) return WithSlash(dir);
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = WithSlash(home) + ".config";
  } else {
    config = ".config";
  }
  return WithSlash(config) + "OrvaS/";
}

void InitializeGlobals() {
  UpdateSettings([](Settings& s) { s.RebuildGlyphs(AspectTableSize); });
}

}  // namespace orva
