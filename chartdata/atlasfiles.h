#pragma once
// The atlas files of the program folder: "TOWNS.ND", the towns in named sections (one a region)
// read through TMultiFile, and "TOWNS.NDX", the index of countries and their regions.
//
// "TOWNS.ND" starts with a header, one line "section@first@end" a section (the zero-based numbers
// of its first line and of the line after its last, counted from the start of the file), ended
// by the first line that begins with "[$". A section holds "[$COUNTRY=name]" and the region's name
// (or a single line naming both), its town lines, the line "[$TIME]" and its zone lines.
// "TOWNS.NDX" holds "[country]" lines, each followed by its "region@section" lines.
//
// Both files are UTF-8 text (lines end in CR LF or LF). Every line of "TOWNS.ND" is stored through
// a transform of its own: each printable ASCII character c (0x20..0x7E) at byte position i of its
// line becomes 0x20 + ((k(i) - (c - 0x20)) mod 95) with k(i) = (37 i + 11) mod 95, and every other
// byte stays; the transform is its own inverse, so the same call turns a stored line into plain
// text and plain text into its stored form.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/atomicfile.h"

namespace orva {

inline constexpr const char* AtlasTownsFileName = "TOWNS.ND";
inline constexpr const char* AtlasIndexFileName = "TOWNS.NDX";
inline constexpr const char* AtlasMapFileName = "Atlas.atl";

// The sectioned town file, read whole when it is opened.
class TMultiFile {
 public:
  TMultiFile() = default;

  // Opens the file and reads its header into the index. Fails, with a message, when the file
  // cannot be read. The file is held as it is, with a few bytes for every header line that
  // names a section (one with "@") and for every 64 lines: never much more than the file holds.
  FileResult Create(const std::filesystem::path& fileName);

  // Positions the file at the first line of the named section (matched exactly, found through a
  // table of the names). A name that no index entry has gives an empty section; an entry whose
  // line numbers are not numbers is refused with a message (the atlas is damaged). A section
  // that ends past the file ends with it.
  FileResult OpenSection(std::string_view name);

  // Reads the next line in its plain form; false (and s empty) at the end of the file.
  bool ReadLine(std::string& s);
  // The same, cut to maxLen characters.
  bool ReadShortLine(std::string& s, std::size_t maxLen);
  // True when the section's lines are read (or the file has ended).
  bool EndOfSection() const;

  int SectionCount() const { return static_cast<int>(index_.size()); }
  // The first "@" field of the plain form of index entry i (0-based).
  std::string SectionName(int i) const;

  // The line transform (its own inverse).
  static std::string Descramble(std::string_view line);

  const std::filesystem::path& FileName() const { return fileName_; }

 private:
  std::filesystem::path fileName_;
  std::string data_;                      // the file's bytes
  std::size_t lineCount_ = 0;
  std::vector<std::uint32_t> checkpoints_;  // byte offset of lines 0, 64, 128, ...
  std::vector<std::uint32_t> index_;        // byte offset of every header line with "@"
  std::vector<std::uint32_t> names_;        // open-addressing table: 1 + the first entry of a name, 0 free
  int current_ = -1;
  int end_ = 0;
  std::size_t pos_ = 0;  // byte offset of line current_

  std::string_view LineFrom(std::size_t offset) const;  // the stored line at the offset, without its end
  std::size_t LineOffset(std::size_t n) const;          // of line n (the file's size past its end)
  std::string_view StoredName(std::size_t entry) const; // the first "@" field of an entry, as stored
  int FindEntry(std::string_view storedName) const;     // the first entry of the name, or -1
  void PlaceName(std::size_t entry);                    // into a free slot of the table
};

// A country of the index and its region lines ("region@section").
struct TCountry {
  std::string Name;
  std::vector<std::string> Regions;
};

// Reads "TOWNS.NDX": a line with "[" starts a country (named by the line without its brackets);
// other lines are its regions; lines before the first country are dropped.
FileResult LoadAtlasIndex(const std::filesystem::path& fileName, std::vector<TCountry>& countries);

// The lines of one section: town lines (skipping empty lines, lines that start with the
// characters 0..3 and country lines) up to "[$TIME]", then its zone lines.
struct AtlasSection {
  std::vector<std::string> TownLines;
  std::vector<std::string> ZoneLines;
};
FileResult ReadAtlasSection(TMultiFile& file, std::string_view sectionName, AtlasSection& section);

// Rebuilds "TOWNS.NDX" from the sections of the town file, in index order (a section named
// "TOWNS.NDX" in any case, and an empty section, are skipped); `onSection` is told each section's
// name first. Its time grows with the sections, not with their square. A country or region
// name keeps what it shows: "@" (which would end a region's name in its line), "[" and "]"
// (which would make a line a country's, or be dropped from one) are written in their
// full-width forms "＠", "［" and "］". A section whose name holds "[" cannot be listed and
// refuses the rebuild with a message. The index is rewritten atomically, and only when every
// section could be read.
FileResult RebuildAtlasIndex(TMultiFile& file, const std::filesystem::path& indexFileName,
                             const std::function<void(const std::string&)>& onSection = {});

}  // namespace orva
