#pragma once
// The chart-file entry points: the input is a chart file of one kind. It is read as every chart
// list reads it, an entry is deleted and a chart is added; what nobody touched must stay.

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chartdata/chartdb.h"
#include "core/timescale.h"
#include "fuzz_support.h"

namespace orva::fuzz {

// The lines of a ".DDD" file as the reader splits them: each with its end (CR LF, LF, CR, or none
// for a last line without one).
inline std::vector<std::pair<std::string, std::string>> DddLines(const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", i);
    if (end == std::string::npos) {
      lines.emplace_back(bytes.substr(i), "");
      break;
    }
    std::size_t next = end + 1;
    if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    lines.emplace_back(bytes.substr(i, end - i), bytes.substr(end, next - end));
    i = next;
  }
  return lines;
}

// Records compare by their stored bytes: a value that is not a number is still the same value.
inline bool SameRecord(const ChartDbRecord& a, const ChartDbRecord& b) { return EncodeDbRecord(a) == EncodeDbRecord(b); }

inline bool SameSecond(const ChartDbRecord& a, const ChartDbRecord& b) {
  MomentRecord ma, mb;
  DbRecordToMoment(a, ma);
  DbRecordToMoment(b, mb);
  return std::fabs(MomentToCenturies(ma) - MomentToCenturies(mb)) * 36525.0 * 86400.0 < 1.0;
}

// The records a rewrite of typed entries gives back: all but the deleted ones.
inline std::vector<ChartDbRecord> Kept(const std::vector<ChartDbEntry>& entries, int skip, bool loaded) {
  std::vector<ChartDbRecord> kept;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    if (i == skip || entries[static_cast<std::size_t>(i)].record.Status == DeletedStatus) continue;
    ChartDbRecord r = entries[static_cast<std::size_t>(i)].record;
    if (loaded) r.Loaded = 1;
    kept.push_back(r);
  }
  return kept;
}

// The bytes of a ".TSJ" record that a rewrite keeps: all but the positions.
inline std::string TsjKeptBytes(const std::string& record) {
  return record.substr(0, 69) + record.substr(95, 28) + record.substr(151);
}

inline void FuzzChartFile(const std::uint8_t* data, std::size_t size, const char* extension) {
  const fs::path file = Folder() / (std::string("f") + extension);
  const std::string original(reinterpret_cast<const char*>(data), size);
  WriteFile(file, original);
  const ChartDbKind kind = ChartDbFileKind(file);
  const std::size_t recordSize = kind == ChartDbKind::Wdd   ? WddRecordSize
                                 : kind == ChartDbKind::Tsj ? TsjRecordSize
                                 : kind == ChartDbKind::Qvm ? ChartDbRecordSize
                                                            : 0;

  std::vector<ChartDbEntry> entries;
  FUZZ_CHECK(ReadChartDbEntries(file, entries));
  if (recordSize != 0) FUZZ_CHECK(entries.size() == size / recordSize);
  if (kind == ChartDbKind::Ddd) {
    const auto lines = DddLines(original);
    // Lines that are all empty make an empty list.
    FUZZ_CHECK(entries.empty() || entries.size() == lines.size());
  }

  Choices choices(data, size);
  ChartDbRecord added = RecordFrom(choices);

  // A chart whose texts the kind cannot hold is refused and the file stays byte for byte; then a
  // chart without those texts is added.
  if (!CheckRecordFitsFile(added, file)) {
    FUZZ_CHECK(!AppendChartDbRecord(file, added));
    FUZZ_CHECK(ReadFile(file) == original);
    added.AstName.clear();
    added.Place.clear();
  }

  // Add a chart: every entry stays, the new one reads back as the chart it was.
  FileResult appended = AppendChartDbRecord(file, added);
  FUZZ_CHECK(appended);
  std::vector<ChartDbEntry> after;
  FUZZ_CHECK(ReadChartDbEntries(file, after));
  FUZZ_CHECK(!after.empty() && after.back().ok);
  const ChartDbRecord& back = after.back().record;
  if (kind == ChartDbKind::Ddd) {
    const auto lines = DddLines(original);
    std::string eol = "\r\n";
    for (const auto& l : lines)
      if (!l.second.empty()) {
        eol = l.second;
        break;
      }
    std::string line;
    FormatDddLine(added, line);
    const std::string expected = original + (!lines.empty() && lines.back().second.empty() ? eol : "") +
                                 EncodeText(line, CodePage::Dos866) + eol;
    FUZZ_CHECK(ReadFile(file) == expected);
    FUZZ_CHECK(SameSecond(back, added));
  } else {
    std::vector<ChartDbRecord> kept = Kept(entries, -1, kind != ChartDbKind::Tsj);
    FUZZ_CHECK(after.size() == kept.size() + 1);
    for (std::size_t i = 0; i < kept.size(); ++i) FUZZ_CHECK(SameRecord(after[i].record, kept[i]));
    if (kind == ChartDbKind::Tsj) {
      FUZZ_CHECK(back.IYear == added.IYear && back.IMonth == added.IMonth && back.IDay == added.IDay);
      FUZZ_CHECK(std::fabs(SexagesimalToDecimal(back.DHNatal) - SexagesimalToDecimal(added.DHNatal)) < 1.0 / 3600);
      const std::string now = ReadFile(file);
      const std::size_t whole = size / recordSize;
      for (std::size_t i = 0, j = 0; i < whole; ++i) {
        if (entries[i].record.Status == DeletedStatus) continue;
        FUZZ_CHECK(TsjKeptBytes(now.substr(j * recordSize, recordSize)) ==
                   TsjKeptBytes(original.substr(i * recordSize, recordSize)));
        ++j;
      }
    } else {
      ChartDbRecord expected = added;
      if (kind == ChartDbKind::Wdd) expected.Address = AddressBlock{};
      FUZZ_CHECK(SameRecord(back, expected));
    }
    // A last, incomplete record stays behind the records.
    const std::string now = ReadFile(file);
    FUZZ_CHECK(now.substr(now.size() - size % recordSize) == original.substr(size - size % recordSize));
  }

  // Delete one entry of the original file: the others stay as they were.
  WriteFile(file, original);
  if (entries.empty()) return;
  const int position = static_cast<int>(choices.Below(static_cast<std::uint32_t>(entries.size())));
  FUZZ_CHECK(DeleteChartDbRecords(file, {position}));
  if (kind == ChartDbKind::Ddd) {
    std::string expected;
    const auto lines = DddLines(original);
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (static_cast<int>(i) != position) expected += lines[i].first + lines[i].second;
    FUZZ_CHECK(ReadFile(file) == expected);
  } else {
    std::vector<ChartDbEntry> left;
    FUZZ_CHECK(ReadChartDbEntries(file, left));
    const std::vector<ChartDbRecord> kept = Kept(entries, position, false);
    FUZZ_CHECK(left.size() == kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) FUZZ_CHECK(SameRecord(left[i].record, kept[i]));
  }
}

}  // namespace orva::fuzz
