/*
 * Filters and guards the chart bank and keeps the favourites as one file that is rewritten whole
 * from a list in memory. Adding or deleting first proves that the file on disk reads to its end,
 * then changes the caller's list, writes it and reads it back, so that the list ends up as the
 * file holds it. Both stop at the first failure and pass on its message. The category functions
 * work on names and tick flags alone and touch no file.
 */
#include "chartdata/favorites.h"

#include <system_error>

#include "core/conv.h"

namespace orva {

// A line is matched as a whole against the category of a chart name, code and comma included:
// "MU,Musician" matches a name that ends in "@MU,Musician", not one that ends in "@MU".
const std::array<const char*, 20> BankCategoryLines = {
    "MI,Military man", "MU,Musician", "PH,Philosopher; wise man", "MA,Painter",
    "X,Various cases", "AR,Artist (general)", "WS,Scientist", "MN,Manager",
    "A,Astrologer", "KX,Anomalies; organic diseases", "J,Journalist",
    "TR,Terrorist; resistance fighter", "RF,Religious leader", "MO,Murderer",
    "ED,Event related date only", "SE,Sensitive", "PS,Pop-Star", "KR,Criminal",
    "HO,Homosexual; lesbian", "KP,Psychological diseases; drugs"};

namespace {

// Something has the name: a file of any kind, or a link wherever it leads.
bool NameTaken(const std::filesystem::path& path) {
  // The error code overload keeps a failing lookup from throwing.
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

bool ChartBankExists(const std::filesystem::path& programFolder) { return NameTaken(programFolder / ChartBankFileName); }

FileResult ChartFilePanelMayWrite(const std::filesystem::path& file, const std::filesystem::path& programFolder) {
  namespace fs = std::filesystem;
  for (const char* kept : {ChartBankFileName, FavoritesFileName}) {
    std::error_code ec;
    // Compares the files themselves, not their spelling, so a link or a relative path to a kept
    // file is found too. When a file is missing the call returns false, which is why name and
    // folder are compared next.
    bool same = fs::equivalent(file, programFolder / kept, ec);
    // A file of that name that does not exist yet.
    if (!same && file.filename() == kept) same = fs::equivalent(file.parent_path(), programFolder, ec);
    if (!same) continue;
    if (std::string_view(kept) == ChartBankFileName)
      return FileResult::Fail(std::string("\"") + file.string() + "\" — Банк Данных программы (\"" + kept +
                              "\" в её папке): его только читают, записей в нём не добавляют и не удаляют; "
                              "ничего не записано.");
    return FileResult::Fail(std::string("\"") + file.string() + "\" — избранные карты (\"" + kept +
                            "\" в папке программы): их добавляют и удаляют в окне избранного; ничего не записано.");
  }
  return FileResult::Ok();
}

std::string BankCategoryOf(std::string_view name) {
  return ExtractWordStr(2, name, MakeCharSet("@"));
}

bool MatchesBankCategory(std::string_view name, const std::vector<std::string>& tickedLines) {
  std::string category = BankCategoryOf(name);
  // An empty category matches nothing, not even an empty ticked line.
  if (category.empty()) return false;
  for (const std::string& line : tickedLines)
    if (category == line) return true;
  return false;
}

int ApplyBankCategories(const std::vector<std::string>& names, std::vector<bool>& ticks,
                        const std::vector<std::string>& tickedLines, bool tick) {
  // Makes ticks[i] valid for each name: flags that are lacking start unticked, surplus ones are
  // dropped.
  ticks.resize(names.size(), false);
  int count = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!MatchesBankCategory(names[i], tickedLines)) continue;
    ticks[i] = tick;
    ++count;
  }
  return count;
}

void ClearFavorites(std::vector<ChartDbRecord>& entries) { entries.clear(); }

FileResult LoadFavorites(std::vector<ChartDbRecord>& entries, const std::filesystem::path& programFolder) {
  ClearFavorites(entries);
  std::filesystem::path name = programFolder / FavoritesFileName;
  // Only a missing file is an empty list: a folder, a FIFO or a link loop of that name is reported.
  if (!NameTaken(name)) return FileResult::Ok();
  ChartDbKind kind = ChartDbFileKind(name);
  if (kind == ChartDbKind::None) return FileResult::Ok();
  ChartDbFile file;
  if (!file.Open(name, kind)) return FileResult::Fail(file.OpenError());
  if (file.RecordCount() != 0) {
    while (!file.Eof()) {
      ChartDbRecord r;
      // On this failure the records read so far stay in the list, so a caller must look at the
      // result before using it.
      if (file.ReadRecord(r) != ReadOk) return FileResult::Fail("Cannot read \"" + name.string() + "\" to its end");
      r.Loaded = 1;
      entries.push_back(std::move(r));
    }
  }
  if (file.Failed()) return FileResult::Fail("Cannot read \"" + name.string() + "\" to its end");
  return FileResult::Ok();
}

FileResult SaveFavorites(const std::vector<ChartDbRecord>& entries, const std::filesystem::path& programFolder) {
  // A ".QVM" rewrite like any other: a record marked deleted by another program is not stored again.
  return WriteChartDbFile(entries, programFolder / FavoritesFileName);
}

FileResult AddFavorite(std::vector<ChartDbRecord>& entries, const ChartRecord& chart,
                       const std::filesystem::path& programFolder) {
  // A list read from a file that does not read whole must never be saved over it.
  std::vector<ChartDbRecord> current;
  // `current` is only a probe. Its records are dropped, and what gets saved is the caller's list.
  if (FileResult loaded = LoadFavorites(current, programFolder); !loaded) return loaded;
  ChartDbRecord added = ChartToDbRecord(chart, 1);
  // Checked before the list is touched, so a refused chart leaves it unchanged.
  if (FileResult fits = CheckRecordFitsFile(added, programFolder / FavoritesFileName); !fits) return fits;
  entries.push_back(std::move(added));
  if (FileResult saved = SaveFavorites(entries, programFolder); !saved) return saved;
  return LoadFavorites(entries, programFolder);
}

FileResult DeleteFavorite(std::vector<ChartDbRecord>& entries, int index,
                          const std::filesystem::path& programFolder) {
  // An index outside the list counts as nothing to do: neither list nor file is touched.
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return FileResult::Ok();
  std::vector<ChartDbRecord> current;
  if (FileResult loaded = LoadFavorites(current, programFolder); !loaded) return loaded;
  entries.erase(entries.begin() + index);
  if (FileResult saved = SaveFavorites(entries, programFolder); !saved) return saved;
  return LoadFavorites(entries, programFolder);
}

}  // namespace orva
