#pragma once
// Chart database files of four kinds (".WDD", ".TSJ", ".DDD", ".QVM"), the record every chart list
// holds (ChartDbRecord), the converters between the stored forms, and the working-set list that
// mirrors charts 0..2.
//
// Texts are UTF-8 in memory; the stored forms hold Windows-1251 (code page 866 in ".DDD") and are
// read and written field by field, little-endian.

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/atomicfile.h"
#include "core/chartrecord.h"

namespace orva {

inline constexpr std::size_t ChartDbRecordSize = 369;
inline constexpr std::size_t WddRecordSize = 228;
inline constexpr std::size_t TsjRecordSize = 227;
inline constexpr std::size_t DbPlaceMaxLength = 78;
inline constexpr std::size_t DbNameMaxLength = 100;
inline constexpr std::size_t TsjNameMaxLength = 24;
inline constexpr std::size_t DddWordMaxLength = 50;
inline constexpr std::size_t DddLineMaxLength = 255;
// What a chart file may hold; a file beyond it is not read (whatever its kind, it is reported as too
// large when it is opened). A large chart bank holds some 40,000 charts.
inline constexpr std::size_t ChartFileMaxEntries = 250000;  // records, or ".DDD" lines (empty ones too)
inline constexpr std::size_t DddLineMaxBytes = 4096;        // one ".DDD" line without its end
// 250,000 lines as long as the writer makes them, with their line ends.
inline constexpr std::uint64_t DddFileMaxBytes = ChartFileMaxEntries * (DddLineMaxLength + 2);
// Status of a deleted record: never written back.
inline constexpr std::uint8_t DeletedStatus = 6;
// Name written to ".DDD" for a chart whose name is empty or blank.
inline constexpr const char* DddPlaceholderName = "NonName";

// One stored chart. Stored form (369 bytes): IYear, IMonth, IDay int16 at 0, 2, 4; DHNatal at 6;
// DGreen at 14; Place (length byte + 78) at 22; DLatitude at 101; DLongitude at 109; DHeight at
// 117; AstName (length byte + 100) at 125; Loaded at 226; Status at 227; address block at 228.
struct ChartDbRecord {
  std::int16_t IYear = 0;
  std::int16_t IMonth = 0;
  std::int16_t IDay = 0;
  double DHNatal = 0.0;  // local clock time, packed
  double DGreen = 0.0;   // zone, packed, east positive
  std::string Place;     // up to 78 characters
  double DLatitude = 0.0;
  double DLongitude = 0.0;
  double DHeight = 0.0;
  std::string AstName;  // up to 100 characters
  std::uint8_t Loaded = 0;
  std::uint8_t Status = 0;
  AddressBlock Address;
  friend bool operator==(const ChartDbRecord&, const ChartDbRecord&) = default;
};

using ChartDbBytes = std::array<unsigned char, ChartDbRecordSize>;
using WddRecord = std::array<unsigned char, WddRecordSize>;  // bytes 0..227 of ChartDbBytes
using TsjRecord = std::array<unsigned char, TsjRecordSize>;

// Stored form of a record and back. Reading takes a record as it is stored, scrambled ones
// included (see UnscrambleDbRecord); writing always stores the plain form.
ChartDbRecord DecodeDbRecord(const ChartDbBytes& bytes);
ChartDbBytes EncodeDbRecord(const ChartDbRecord& record);

// Scrambled ".QVM" records carry ScrambleMarker (8 bytes) at the start of the address block's
// further lines (offset 299), the further lines following it; their bytes 0..227 are stored XOR-ed
// with a running key k (0xA7 for byte 0, then k * 13 + 0x35 modulo 256 for each next byte). Turns
// such bytes into the plain form (marker removed) and returns true; returns false and leaves plain
// bytes alone. No writer stores scrambled records.
inline constexpr const char* ScrambleMarker = "\x1b" "ORVSCR" "\x1b";
bool UnscrambleDbRecord(ChartDbBytes& bytes);

enum class ChartDbKind : int { None = -1, Wdd = 0, Tsj = 1, Ddd = 2, Qvm = 3 };

// The kind by the file's extension, whatever its case.
ChartDbKind ChartDbFileKind(const std::filesystem::path& name);

// Results of ChartDbFile::ReadRecord.
inline constexpr std::uint8_t ReadOk = 0;
inline constexpr std::uint8_t ReadIoError = 1;
inline constexpr std::uint8_t ReadBadLine = 2;

// Told, entry by entry, how far a pass over a chart file has come: `done` of `total` steps. The
// window side shows it in a progress window; empty when nobody watches.
using ChartFileProgress = std::function<void(std::size_t done, std::size_t total)>;

// One chart database file opened for reading. Not copyable; closes itself when destroyed.
class ChartDbFile {
 public:
  ChartDbFile() = default;
  ChartDbFile(const ChartDbFile&) = delete;
  ChartDbFile& operator=(const ChartDbFile&) = delete;
  ~ChartDbFile() { Close(); }

  // Records kind and name and opens the file; false when it cannot be opened, with the system's
  // reason in OpenError, and false as well for a file larger than a chart file may hold
  // (ChartFileMaxEntries, DddLineMaxBytes, DddFileMaxBytes), which is not read then. Kind None
  // opens nothing and gives true (callers reject it first).
  bool Open(const std::filesystem::path& name, ChartDbKind kind);
  // Why the last Open failed: the file's name and the system's reason.
  const std::string& OpenError() const { return openError_; }
  bool Eof();
  void Close();
  // Typed kinds: the number of whole records, reading set back to the first. ".DDD": the number of
  // non-empty lines, reading set back to the first line.
  long RecordCount();
  // The number of entries that ReadRecord gives until Eof: typed kinds their whole records,
  // ".DDD" its lines, empty ones included (as counted when it was opened).
  std::size_t EntryCount() const { return entries_; }
  // The next entry: 0 done, 1 read error, 2 a ".DDD" line that does not parse (the target is then
  // not filled beyond Status 0).
  std::uint8_t ReadRecord(ChartDbRecord& record);
  // The stored bytes of the entry read last (a ".DDD" line without its line end).
  const std::string& LastRawEntry() const { return lastRaw_; }
  // ".DDD": the end of the line read last as it stands in the file: "\r\n", "\n" or "\r" (a line
  // ends at any of them), or empty for a last line without one.
  const std::string& LastLineEnd() const { return lastEnd_; }
  // Everything from the read position to the end the file had when it was opened (behind the
  // whole records of a typed file, the bytes of a last, incomplete record).
  bool ReadRest(std::string& bytes);

  // A read error happened since Open (an end of file reported then is not the end of the data).
  bool Failed() const { return failed_; }

  ChartDbKind Kind() const { return kind_; }
  const std::filesystem::path& Name() const { return name_; }
  bool IsOpen() const { return file_ != nullptr; }

 private:
  // Size and entries of the file just opened; a message when it is more than a chart file may hold.
  std::string MeasureEntries();

  ChartDbKind kind_ = ChartDbKind::None;
  std::filesystem::path name_;
  std::FILE* file_ = nullptr;
  std::string lastRaw_;
  std::string lastEnd_;
  std::string openError_;
  bool failed_ = false;
  std::uint64_t size_ = 0;    // the file's size when it was opened; typed kinds read no further
  std::size_t entries_ = 0;   // EntryCount
  long dddLines_ = 0;         // ".DDD": the non-empty lines
};

// One entry of a chart file as a list reader gets it: a chart, or an entry that does not read (a
// ".DDD" line that does not parse); such an entry must not be used as a chart.
struct ChartDbEntry {
  ChartDbRecord record;
  bool ok = true;
};

// Reads every entry of a chart file in file order, the way every chart list does; position i of
// the result is position i for DeleteChartDbRecords. Fails when the name is of no kind, the file
// cannot be opened (or is too large for a chart file), or a read error stops it (the entries before
// it are kept). `progress` hears of every entry read.
FileResult ReadChartDbEntries(const std::filesystem::path& name, std::vector<ChartDbEntry>& entries,
                              const ChartFileProgress& progress = {});

// Whether a file of the name's kind holds the record's texts so that they read back as given,
// folded (FitToCodePage): the name, and in ".QVM" and ".WDD" the place, in ".QVM" the address,
// each as far as the kind keeps it. Fails when a character has no place in the kind's code page
// even folded, or is a zero byte (which ends a text of the Windows-1251 kinds), with a message
// that names the field of the chart data dialog, the character and the file.
FileResult CheckRecordFitsFile(const ChartDbRecord& record, const std::filesystem::path& name);

// Rewrites the named file from the records (those with Status 6 left out), atomically. Fails, with
// nothing written, when the name is of no kind, there are more records than a chart file may hold
// (ChartFileMaxEntries), a text does not fit the kind (CheckRecordFitsFile) or a ".TSJ" chart
// cannot be computed. `progress` hears of every record written.
FileResult WriteChartDbFile(const std::vector<ChartDbRecord>& records, const std::filesystem::path& name,
                            const ChartFileProgress& progress = {});

// Removes the entries at the given positions (0-based, in the order ChartDbFile::ReadRecord returns
// them, entries that do not read included). The rewrite is refused when the file cannot be read to
// its end. What stays is written back as it was read: every ".DDD" line byte for byte with its own
// line end, entries that do not read as charts as they were stored, ".TSJ" records with their
// stored header and their positions computed again, ".WDD" and ".QVM" records as they read
// (plain; those whose Status is 6 are left out).
// `progress` hears of every entry read and every entry written (twice the entries in all).
FileResult DeleteChartDbRecords(const std::filesystem::path& name, const std::vector<int>& positions,
                                const ChartFileProgress& progress = {});

// Adds the record behind the charts of the named file, as the file panel's "add" does. Works on the
// file as it is, not on a list that may no longer mirror it; what the file holds is written back
// as by DeleteChartDbRecords (".WDD" and ".QVM" records with Loaded 1, as the file panel's list
// holds them), and only the new record is formatted: a new ".DDD" line ends as the file's lines do
// (CR LF in a file without line ends). Refused when the file cannot be read to its end, holds as
// many entries as a chart file may, or a text of the record does not fit the kind
// (CheckRecordFitsFile). `progress` hears of every entry read and written.
FileResult AppendChartDbRecord(const std::filesystem::path& name, const ChartDbRecord& record,
                               const ChartFileProgress& progress = {});

// Converters.
void DbRecordToMoment(const ChartDbRecord& record, MomentRecord& moment);
void MomentToDbRecord(ChartDbRecord& record, const MomentRecord& moment);
void WddRecordToDbRecord(ChartDbRecord& record, const WddRecord& wdd);
void DbRecordToWddRecord(const ChartDbRecord& record, WddRecord& wdd);
void TsjRecordToDbRecord(const TsjRecord& tsj, ChartDbRecord& record);
// Everything of a ".TSJ" record except the positions.
void TsjRecordHeader(const ChartDbRecord& record, TsjRecord& tsj);
// Positions of a computed chart into a ".TSJ" record; Undefined positions are stored as 0.
void FillTsjPositions(const ChartRecord& chart, TsjRecord& tsj);
// Computes the chart (with speeds, no sidereal correction) and fills the whole ".TSJ" record.
// False when the chart computation refuses.
bool DbRecordToTsjRecord(const ChartDbRecord& record, TsjRecord& tsj);
// The same for the positions only: the rest of the record stays as it is.
bool RefreshTsjPositions(const ChartDbRecord& record, TsjRecord& tsj);
// ".DDD" line, without its line end, UTF-8 (the file boundary converts to code page 866). The
// Universal Time is written to the nearest second, the seconds carried into the minutes and on.
void FormatDddLine(const ChartDbRecord& record, std::string& line);
bool ParseDddLine(ChartDbRecord& record, const std::string& line);

// A database record of a chart: its moment, name (cut to 100), address.
ChartDbRecord ChartToDbRecord(const ChartRecord& chart, std::uint8_t loaded);

// The working-set list: copies of charts 0, 1 and 2 as database records.
class TOperating_BD {
 public:
  void AddRecord(const ChartDbRecord& record) { records_.push_back(record); }
  void GetRecord(int i, ChartDbRecord& record) const { record = records_.at(static_cast<std::size_t>(i)); }
  void PutRecord(int i, const ChartDbRecord& record) { records_.at(static_cast<std::size_t>(i)) = record; }
  int Count() const { return static_cast<int>(records_.size()); }
  // Takes moment, name and address of charts 0..2 of the given slots; Loaded and Status stay.
  void RefreshFromCharts(const ChartSlotArray& charts);
  void RefreshFromCharts() { RefreshFromCharts(ChartSlots()); }

 private:
  std::vector<ChartDbRecord> records_;
};

// The program's working set; null until CreateOperatingBase runs.
extern std::unique_ptr<TOperating_BD> OperatingBase;
void CreateOperatingBase(const ChartSlotArray& charts);
inline void CreateOperatingBase() { CreateOperatingBase(ChartSlots()); }

}  // namespace orva
