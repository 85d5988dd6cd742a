#pragma once
// Ini files: TSpecIniFile and the settings readers.
//
// TSpecIniFile reads the whole file into memory when it is created (a missing
// file gives an empty ini; anything but a plain file of at most 16 MiB is not
// read, see LoadError), changes only the copy in memory, and writes the file
// back as a whole when something was changed: on UpdateFile(), or when it is
// destroyed. A file that was not changed is never rewritten, so it keeps every
// byte. A rewrite keeps every section, also one without lines, and writes the
// lines nobody changed (headers included, with anything after their "]") as
// they were read. The rewrite is the program's atomic one (core/atomicfile.h: through
// symbolic links, keeping the mode, never over a read-only or hard-linked
// file); on any failure the old file stays as it was and UpdateFile() says
// why, with the system's reason.
//
// Keys and values are taken without the blanks and tabs around them
// ("Place = Moscow " reads "Moscow"). Lines end at CR LF, LF or CR alone; a
// file is written back with the line end of its first line (CR LF when it has
// none).
//
// Files hold Windows-1251 text; texts in memory are UTF-8. Section and key
// names compare without regard to case (Latin and Cyrillic letters).
// Section names holding a line break or "]" and key names holding a line
// break or "=" (or empty key names) are refused by the writers, which then
// return false and change nothing; values holding a line break are refused
// as well.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/chartrecord.h"
#include "core/settings.h"

namespace orva {

class TSpecIniFile {
 public:
  explicit TSpecIniFile(std::string fileName);
  // Writes the file back when it was changed (a failure here cannot be
  // reported: callers that change a file call UpdateFile() themselves).
  ~TSpecIniFile();
  TSpecIniFile(const TSpecIniFile&) = delete;
  TSpecIniFile& operator=(const TSpecIniFile&) = delete;

  const std::string& FileName() const { return fileName_; }
  // True when the file existed and was read.
  bool Loaded() const { return loaded_; }
  // Why an existing file could not be read, naming it (empty when it was read,
  // or was missing).
  const std::string& LoadError() const { return loadError_; }

  // ---- plain values
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // Decimal, or hexadecimal after "0x" (or "$"); the default for anything else.
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t def) const;
  // An integer value, true when not 0.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);  // 0 or 1

  // Section names in file order.
  std::vector<std::string> ReadSections() const;
  // Key names of a section in file order.
  std::vector<std::string> ReadSectionKeys(std::string_view section) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

  // ---- typed values
  // Every value in decimal followed by a comma ("1,1,9,").
  bool WriteWordArray(std::string_view section, std::string_view key,
                      std::span<const std::uint16_t> values);
  // Words separated by commas, blanks or control characters; word i (1-based)
  // gives element i - 1 when it is a whole number 0..65535, otherwise the
  // element takes its default. Words beyond the last element are ignored.
  // `values` and `defaults` may be the same array.
  void ReadWordArray(std::string_view section, std::string_view key,
                     std::span<std::uint16_t> values,
                     std::span<const std::uint16_t> defaults) const;
  // The same for signed 16-bit values (object masks): stored as words, so -1
  // is written as 65535 and read back as -1.
  bool WriteWordArray(std::string_view section, std::string_view key,
                      std::span<const std::int16_t> values);
  void ReadWordArray(std::string_view section, std::string_view key,
                     std::span<std::int16_t> values,
                     std::span<const std::int16_t> defaults) const;
  // Members in ascending order, each followed by a comma; "*" when empty.
  bool WriteElementSet(std::string_view section, std::string_view key, const ElementSet& set);
  // Empty or missing: the default. Otherwise every word that is a whole
  // number 0..151 is a member; other words add nothing.
  void ReadElementSet(std::string_view section, std::string_view key, ElementSet& out,
                      const ElementSet& def) const;
  // Fixed-point text with 10 decimals.
  bool WriteFloat(std::string_view section, std::string_view key, double value);
  // A decimal comma is accepted; missing or unreadable: the default.
  double ReadFloat(std::string_view section, std::string_view key, double& out,
                   double def) const;

  // ---- saving
  bool Modified() const { return modified_; }
  // Writes the file when it was changed. True when nothing had to be written
  // or the new file is in place; false with the reason in `error` otherwise
  // (the old file is untouched and the changes stay pending).
  bool UpdateFile(std::string* error = nullptr);
  // Forgets the pending changes' "changed" mark so that nothing is written.
  void DiscardChanges() { modified_ = false; }

  // The text the file would be written as (Windows-1251 bytes).
  std::string FileText() const;

  // Test hook: called at each stage of a save; returning false makes that
  // stage fail as a disk error would. Stages: "open", "write" (after half of
  // the new file is written), "flush", "rename". Empty function: no hook.
  using SaveFaultHook = std::function<bool(std::string_view stage)>;
  static void SetSaveFaultHook(SaveFaultHook hook);

  // Name checks used by the writers.
  static bool ValidSectionName(std::string_view name);
  static bool ValidKeyName(std::string_view name);

  struct Line;
  struct Section;

 private:
  Section* FindSection(std::string_view section);
  const Section* FindSection(std::string_view section) const;
  Section* AddSection(std::string_view section);
  const Line* FindLine(std::string_view section, std::string_view key) const;

  std::string fileName_;
  bool loaded_ = false;
  std::string loadError_;
  bool modified_ = false;
  std::string eol_ = "\r\n";
  std::vector<std::unique_ptr<Section>> sections_;  // [0] holds lines before the first section
  std::unordered_map<std::u32string, Section*> index_;  // sections by FoldedName
};

// A section or key name with its case folded: equal for names IniNamesEqual takes as one.
std::u32string FoldedName(std::string_view name);

// Case-insensitive comparison of section and key names (ASCII and Cyrillic).
bool IniNamesEqual(std::string_view a, std::string_view b);

// ------------------------------------------------------- glyph styles ---

// "F_Ch:91,F_Size:34,F_Color:37119,fsBold": see ini.cpp. An empty text keeps
// the current style; a text without "fsBold"/"fsItalic" clears them.
GlyphStyle ParseGlyphStyle(std::string_view text, const GlyphStyle& current);

// ---------------------------------------------------- settings readers ---

// Reads the groups of settings (0 display, 1 calculation, 2 new-chart
// defaults, 3 chart data, 25 wheel colours) from a settings ini into
// `settings`; groups 2 and 3 also fill charts 0..2 of `charts` (skipped
// when it is null). A value out of its range keeps the current value.
void ReadSettingsIni(const TSpecIniFile& ini, const ElementSet& groups, Settings& settings,
                     ChartSlotArray* charts = nullptr);
// The same on a file, into the program-wide settings.
//
// The readers on files say what kept them from reading a file that is there
// (a FIFO or device in its place, a file too large or unreadable), naming it;
// they return an empty text when the file was read or is missing.
std::string ReadSettingsIni(const std::string& fileName, const ElementSet& groups,
                            ChartSlotArray* charts = nullptr);

// "Orva_System.ini" in GetWindowsFolder(), section "OPTIONS". Never fails.
std::string ReadSystemIni(Settings& settings, const std::string& fileName);
std::string ReadSystemIni();  // into the program-wide settings

// The wheel layout of a section of "ORVANTIS.ZDI"; nothing when the file is missing.
std::string ReadWheelLayout(WheelLayout& layout, const std::string& fileName, std::string_view section);

// "Phase.dat" in the program folder: the Doubles of its first two 17-byte
// records. Any failure leaves PhaseFileOpen false.
std::string OpenPhaseFile(Settings& settings, const std::string& fileName);
std::string OpenPhaseFile();   // program folder, program-wide settings
void ClosePhaseFile();

}  // namespace orva
