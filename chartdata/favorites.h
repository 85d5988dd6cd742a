#pragma once
// The file side of the chart bank "Kel_db.qvm" and of the favourites "Favirite.qvm".

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/chartdb.h"

namespace orva {

inline constexpr const char* ChartBankFileName = "Kel_db.qvm";
inline constexpr const char* FavoritesFileName = "Favirite.qvm";

// The category lines of the bank, in the order of its category list.
extern const std::array<const char*, 20> BankCategoryLines;

// "Kel_db.qvm" exists in the program folder: something has that name there, a link that leads
// nowhere or to something that is no plain file included, so that reading the bank reports what
// it is instead of showing an empty bank.
bool ChartBankExists(const std::filesystem::path& programFolder);

// The chart-file panel writes no file of the program folder's chart bank and favourites (neither
// by adding nor by deleting nor as a new file): the bank is only read, the favourites are the
// favourites dialog's. Fails, with the message that says so, when `file` is one of them, by any
// name or link that leads to it.
FileResult ChartFilePanelMayWrite(const std::filesystem::path& file, const std::filesystem::path& programFolder);

// The category of a bank chart name: its second word when split at "@" (runs of "@" separate).
std::string BankCategoryOf(std::string_view name);

// The category of the name equals one of the ticked lines exactly (same case).
bool MatchesBankCategory(std::string_view name, const std::vector<std::string>& tickedLines);

// Ticks (tick true) or unticks every name whose category matches one of the ticked lines; other
// ticks stay. Returns the number of names that matched.
int ApplyBankCategories(const std::vector<std::string>& names, std::vector<bool>& ticks,
                        const std::vector<std::string>& tickedLines, bool tick);

// The favourites: read from the program folder (empty when the file is missing), written whole.
// LoadFavorites empties the list first; every entry read gets Loaded 1. SaveFavorites writes the
// entries in order, those with Status 6 (deleted) left out.
FileResult LoadFavorites(std::vector<ChartDbRecord>& entries, const std::filesystem::path& programFolder);
FileResult SaveFavorites(const std::vector<ChartDbRecord>& entries, const std::filesystem::path& programFolder);
void ClearFavorites(std::vector<ChartDbRecord>& entries);

// Add and delete as the favourites dialog does them: change the list, save it, read it again.
// On a failed save the file stays as it was and the list keeps the change. Nothing is saved while
// the file does not read to its end, and a chart whose texts the file cannot hold
// (CheckRecordFitsFile) is not added.
FileResult AddFavorite(std::vector<ChartDbRecord>& entries, const ChartRecord& chart,
                       const std::filesystem::path& programFolder);
FileResult DeleteFavorite(std::vector<ChartDbRecord>& entries, int index,
                          const std::filesystem::path& programFolder);

}  // namespace orva
