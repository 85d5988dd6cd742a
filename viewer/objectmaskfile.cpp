// Named object masks in "Maska.msk".
#include "viewer/objectmaskfile.h"

#include "core/conv.h"
#include "core/ini.h"
#include "viewer/techniques.h"

namespace orva {

namespace {

// Reads, writes and erases named sets of object states as sections of an ini file. Nothing is held
// between calls: the readers load the file afresh, while saving and erasing hand one edit to
// RewriteIniFile. CleanMaskName decides which names can be saved.
constexpr const char* MaskKey = "MASKA";

// A missing file holds no masks; one that is there must be read.
bool ReadableIni(const TSpecIniFile& ini, std::string* error) {
  if (ini.LoadError().empty()) return true;
  if (error) *error = ini.LoadError();
  return false;
}

}  // namespace

std::string CleanMaskName(std::string_view name) {
  // Only what survives the file's code page can be found again under its name.
  const std::string stored = Cp1251ToUtf8(Utf8ToCp1251(Utf8Truncate(name, MaskNameMax)));
  std::string clean;
  for (char c : stored) {
    // Without the unsigned cast, bytes of multi-byte UTF-8 characters could be negative and be
    // dropped as control characters.
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127 || c == '[' || c == ']') continue;
    clean += c;
  }
  // Trimming follows the filter because removed brackets can expose blanks: "[ a ]" becomes " a "
  // and then "a".
  const std::size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = clean.find_last_not_of(' ');
  return clean.substr(first, last - first + 1);
}

std::vector<std::string> SavedMaskNames(const std::string& fileName) {
  const TSpecIniFile ini(fileName);
  return ini.ReadSections();
}

bool SaveNamedMask(const std::string& fileName, const std::string& name, const MaskStates& states,
                   std::string* error) {
  // A name that cleaning would alter is refused, not corrected, so "a " fails.
  if (name.empty() || name != CleanMaskName(name)) {
    if (error) *error = "A mask can't be saved under the name \"" + name + "\"";
    return false;
  }
  return RewriteIniFile(
      fileName, [&](TSpecIniFile& ini) { ini.WriteWordArray(name, MaskKey, states); }, error);
}

bool LoadNamedMask(const std::string& fileName, const std::string& name, MaskStates& states,
                   std::string* error) {
  const TSpecIniFile ini(fileName);
  if (!ReadableIni(ini, error)) return false;
  // The current states double as the defaults, so an absent section still gives true.
  ini.ReadWordArray(name, MaskKey, states, states);
  return true;
}

bool EraseNamedMask(const std::string& fileName, const std::string& name, std::string* error) {
  return RewriteIniFile(fileName, [&](TSpecIniFile& ini) { ini.EraseSection(name); }, error);
}

}  // namespace orva
