// Fuzz entry point: the input is the favourites file "Favirite.qvm". It loads, a chart is added
// and one deleted as the favourites dialog does it, and the list follows the file.
#include "chartdata/favorites.h"
#include "fuzz_support.h"

using namespace orva;
using namespace orva::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = Folder() / "favorites";
  fs::create_directories(folder);
  WriteFile(folder / FavoritesFileName, std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<ChartDbRecord> entries;
  FUZZ_CHECK(LoadFavorites(entries, folder));
  FUZZ_CHECK(entries.size() == size / ChartDbRecordSize);
  std::size_t live = 0;
  for (const ChartDbRecord& r : entries) {
    FUZZ_CHECK(r.Loaded == 1);
    if (r.Status != DeletedStatus) ++live;
  }
  Choices choices(data, size);
  ChartRecord chart;
  DbRecordToMoment(RecordFrom(choices), chart.Moment);
  chart.AstName = choices.Text(255);
  // A chart whose texts the file cannot hold is refused, the list and the file as they were; then
  // the chart without them is added.
  if (!CheckRecordFitsFile(ChartToDbRecord(chart, 1), folder / FavoritesFileName)) {
    const std::vector<ChartDbRecord> before = entries;
    FUZZ_CHECK(!AddFavorite(entries, chart, folder));
    FUZZ_CHECK(entries.size() == before.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
      FUZZ_CHECK(EncodeDbRecord(entries[i]) == EncodeDbRecord(before[i]));  // a NaN is still the same value
    FUZZ_CHECK(ReadFile(folder / FavoritesFileName) == std::string_view(reinterpret_cast<const char*>(data), size));
    chart.AstName.clear();
    chart.Moment.Place.clear();
  }
  FUZZ_CHECK(AddFavorite(entries, chart, folder));
  FUZZ_CHECK(entries.size() == live + 1);
  FUZZ_CHECK(entries.back().AstName == Utf8Truncate(chart.AstName, DbNameMaxLength));
  FUZZ_CHECK(DeleteFavorite(entries, static_cast<int>(choices.Below(static_cast<std::uint32_t>(entries.size()))), folder));
  FUZZ_CHECK(entries.size() == live);
  return 0;
}
