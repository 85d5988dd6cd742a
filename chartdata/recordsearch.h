#pragma once
// The window-less side of the record search: listing the chart files of a directory tree and
// matching record names against a search text.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/chartdb.h"
#include "core/atomicfile.h"

namespace orva {

// What a walk needs besides its folder: the stop flag (may be null) and a call made after every
// folder and file listed (the window lets pending messages run there; may be empty).
struct ScanControl {
  const std::atomic<bool>* stop = nullptr;
  std::function<void()> pump;
  bool Stopped() const { return stop != nullptr && stop->load(); }
  void Pump() const {
    if (pump) pump();
  }
};

// Joins a folder and a name.
std::string JoinDirectory(const std::string& dir, const std::string& name);

// Appends the chart files of dir (masks "*.QVM", "*.DDD", "*.TSJ", "*.WDD" in this order, matched
// whatever the case; names sorted within a mask) as full names. Directories are not listed.
FileResult CollectChartFiles(const std::string& dir, std::vector<std::string>& list, const ScanControl& control = {});

// CollectChartFiles for dir, then depth first for its sub-folders in name order. Links to folders
// are not followed, hidden folders (a name starting with ".") are not entered, and a sub-folder
// that cannot be listed is passed over. Fails only when dir itself cannot be listed.
FileResult ScanDirectoryTree(const std::string& dir, std::vector<std::string>& list, const ScanControl& control = {});

// Search modes.
inline constexpr int SearchBeginsWith = 0;
inline constexpr int SearchContains = 1;

// Upper case of a UTF-8 text by the rules of the Windows Cyrillic code page: Latin and Cyrillic
// letters (Ё, Ў, Є, Ї, І, Ґ and the Serbian and Macedonian ones included).
std::string UpperCaseWin(std::string_view text);

// The name begins with (mode 0) or contains (mode 1) the pattern; without regard to case unless
// caseSensitive. An empty pattern matches nothing.
bool MatchesSearchText(std::string_view pattern, std::string_view name, int mode, bool caseSensitive);

// The find of the record search for one file: true when the chart file holds a record whose name
// matches. A file that cannot be opened or read (or is too large for a chart file) is no match.
// `progress` hears of every entry read.
bool FileHoldsMatchingRecord(const std::string& file, std::string_view pattern, int mode, bool caseSensitive,
                             const ChartFileProgress& progress = {});

}  // namespace orva
