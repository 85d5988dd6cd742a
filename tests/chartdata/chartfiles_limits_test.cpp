// What a chart file may hold: files of more records, more or longer ".DDD" lines or more bytes
// than a chart file holds are reported when they are opened, not read; every reader and rewrite
// is refused for them, no file is written beyond the limit, and the passes over a file tell how far
// they have come.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "chartdata/chartdb.h"
#include "chartdata/favorites.h"
#include "chartdata/recordsearch.h"
#include "chartfiles_testing.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using filetest::ReadBytes;
using filetest::Record;
using filetest::TempDir;
using filetest::WriteBytes;

// A file of `size` zero bytes that takes no room on the disk.
void SparseFile(const fs::path& path, std::uintmax_t size) {
  WriteBytes(path, {});
  fs::resize_file(path, size);
}

std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ChartFileLimitsTest, AFileBeyondWhatAChartFileHoldsIsReportedAndNeitherReadNorRewritten) {
  TempDir dir;
  const std::size_t most = ChartFileMaxEntries;
  const std::string line = "Stone 1.6.1990.9:0000(55.4500,37.3500)\r\n";
  const struct Case {
    const char* name;
    std::uintmax_t sparse;  // a file of that many zero bytes, or
    std::string bytes;      // these bytes
    const char* why;        // in the message; "" where the file is a chart file
  } cases[] = {
      {"at.qvm", most * ChartDbRecordSize + ChartDbRecordSize - 1, {}, ""},
      {"over.qvm", (most + 1) * ChartDbRecordSize, {}, "250001 records, at most 250000"},
      {"over.wdd", (most + 1) * WddRecordSize, {}, "250001 records, at most 250000"},
      {"over.tsj", (most + 1) * TsjRecordSize, {}, "250001 records, at most 250000"},
      {"2gb.qvm", std::uintmax_t{2} << 30, {}, "5819738 records, at most 250000"},
      {"bytes.ddd", DddFileMaxBytes + 1, {}, "64250001 bytes, at most 64250000"},
      {"lines.ddd", 0, Repeat("\r\n", most - 1) + line, ""},
      {"more.ddd", 0, Repeat("\n", most) + "x", "more than 250000 lines"},
      {"cr.ddd", 0, Repeat("\r", most + 1), "more than 250000 lines"},
      {"line.ddd", 0, line + "Stone " + std::string(DddLineMaxBytes - 6, 'x') + "\r\n", ""},
      {"long.ddd", 0, line + "Stone " + std::string(DddLineMaxBytes - 5, 'x') + "\r\n",
       "line 2 is longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / c.name;
    if (c.sparse != 0) SparseFile(file, c.sparse);
    else WriteBytes(file, c.bytes);
    const std::string why = c.why;

    ChartDbFile f;
    const bool opened = f.Open(file, ChartDbFileKind(file));
    EXPECT_EQ(opened, why.empty()) << f.OpenError();
    if (opened) {
      EXPECT_EQ(f.EntryCount(), c.sparse != 0 ? most : std::string(c.name) == "lines.ddd" ? most : 2u);
      continue;
    }
    EXPECT_EQ(f.OpenError(), "\"" + file.string() + "\" is too large for a chart file (" + why + "); it is not read");

    std::vector<ChartDbEntry> entries;
    const FileResult read = ReadChartDbEntries(file, entries);
    EXPECT_EQ(read.message, f.OpenError());
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(FileHoldsMatchingRecord(file.string(), "St", SearchBeginsWith, false));
    const std::uintmax_t size = fs::file_size(file);
    const FileResult deleted = DeleteChartDbRecords(file, {0});
    EXPECT_EQ(deleted.message, f.OpenError() + "; nothing was deleted");
    const FileResult added = AppendChartDbRecord(file, Record("Added", 1990));
    EXPECT_EQ(added.message, f.OpenError() + "; nothing was added");
    EXPECT_EQ(fs::file_size(file), size);
  }
  // A file at the limit takes no further chart, and no file is written that could not be read.
  const std::string atLimit = ReadBytes(dir / "lines.ddd");
  EXPECT_EQ(AppendChartDbRecord(dir / "lines.ddd", Record("One more", 1990)).message,
            "\"" + (dir / "lines.ddd").string() + "\" holds as many entries as a chart file may hold (250000); "
            "nothing was added");
  EXPECT_EQ(ReadBytes(dir / "lines.ddd"), atLimit);
  EXPECT_EQ(WriteChartDbFile(std::vector<ChartDbRecord>(most + 1, Record("Many", 1990)), dir / "many.qvm").message,
            "Cannot write \"" + (dir / "many.qvm").string() +
                "\": 250001 charts, more than the 250000 a chart file may hold; nothing was written");
  EXPECT_FALSE(fs::exists(dir / "many.qvm"));

  // The favourites are read the same way.
  SparseFile(dir / FavoritesFileName, (most + 1) * ChartDbRecordSize);
  std::vector<ChartDbRecord> favourites;
  const FileResult loaded = LoadFavorites(favourites, dir.path());
  EXPECT_NE(loaded.message.find("is too large for a chart file"), std::string::npos) << loaded.message;
  EXPECT_TRUE(favourites.empty());
}

TEST(ChartFileLimitsTest, ALineIsReadUpToWhatTheWriterMakesAndKeptWholeByARewrite) {
  TempDir dir;
  const std::string longLine = "Long 2.1.1991.10:0000 " + std::string(3000, 'y');
  WriteBytes(dir / "a.ddd", longLine + "\r\nShort 3.1.1991.11:0000\r\n");
  std::vector<ChartDbEntry> entries;
  ASSERT_TRUE(ReadChartDbEntries(dir / "a.ddd", entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].ok) << "the first 255 characters hold the chart";
  EXPECT_EQ(entries[0].record.AstName, "Long");
  ASSERT_TRUE(DeleteChartDbRecords(dir / "a.ddd", {1}));
  EXPECT_EQ(ReadBytes(dir / "a.ddd"), longLine + "\r\n");
}

TEST(ChartFileLimitsTest, PassesTellHowFarTheyHaveComeToTheirLastStep) {
  TempDir dir;
  using Steps = std::vector<std::pair<std::size_t, std::size_t>>;
  Steps steps;
  const ChartFileProgress progress = [&steps](std::size_t done, std::size_t total) { steps.emplace_back(done, total); };
  // Each pass counts up to its total, which stays the same.
  auto counted = [&steps](std::size_t total) {
    bool ok = !steps.empty() && steps.back() == std::make_pair(total, total);
    for (std::size_t i = 0; i < steps.size(); ++i) ok = ok && steps[i].second == total;
    for (std::size_t i = 1; i < steps.size(); ++i) ok = ok && steps[i].first >= steps[i - 1].first;
    steps.clear();
    return ok;
  };
  for (const char* name : {"p.qvm", "p.ddd", "p.tsj"}) {
    SCOPED_TRACE(name);
    steps.clear();
    ASSERT_TRUE(WriteChartDbFile({Record("A", 1990), Record("B", 1990), Record("C", 1990)}, dir / name, progress));
    EXPECT_TRUE(counted(3));
    std::vector<ChartDbEntry> entries;
    ASSERT_TRUE(ReadChartDbEntries(dir / name, entries, progress));
    EXPECT_TRUE(counted(3));
    // A rewrite reads every entry, then writes what is left in as many steps.
    ASSERT_TRUE(AppendChartDbRecord(dir / name, Record("D", 1990), progress));
    EXPECT_EQ(steps.size(), 3u + 4u);
    EXPECT_TRUE(counted(6));
    ASSERT_TRUE(DeleteChartDbRecords(dir / name, {0, 1}, progress));
    EXPECT_EQ(steps.size(), 4u + 2u);
    EXPECT_TRUE(counted(8));
    EXPECT_TRUE(FileHoldsMatchingRecord((dir / name).string(), "D", SearchBeginsWith, true, progress));
    EXPECT_EQ(steps, (Steps{{1, 2}})) << "the find ends at the first match";
  }
}

}  // namespace
}  // namespace orva
