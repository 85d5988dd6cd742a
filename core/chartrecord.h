#pragma once
// The chart record: one moment at one place and everything computed for it,
// its date-and-place block, object mask and address block, the record of the
// link file "OrvaInterLink.$$$" and the six program-wide chart slots.
//
// Texts are UTF-8 in memory; the byte layouts below are those of the files
// (Windows-1251 text, little-endian numbers), read and written field by field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "core/conv.h"
#include "core/types.h"

namespace orva {

// Field maxima in characters.
inline constexpr std::size_t PlaceMaxLength = 78;
inline constexpr std::size_t AstNameMaxLength = 255;
inline constexpr std::size_t AddressLineMaxLength = 70;
inline constexpr std::size_t AddressMoreMaxLength = 69;

// Stored sizes in bytes.
inline constexpr std::size_t MomentRecordSize = 131;
inline constexpr std::size_t ChartLinkRecordSize = 387;
inline constexpr std::size_t AddressBlockSize = 141;
inline constexpr std::size_t LinkFileRecordCount = 3;

// Moment and place of a chart. Packed values are D.MMSS; east and north positive.
struct MomentRecord {
  std::int32_t IYear = 0;   // no year 0; negative years are BC
  std::int32_t IMonth = 0;  // 1..12
  std::int32_t IDay = 0;
  double DHNatal = 0.0;     // local clock time, packed hours
  double DGreen = 0.0;      // zone, packed hours east of Greenwich
  std::string Place;        // up to 78 characters
  double DLatitude = 0.0;   // packed degrees
  double DLongitude = 0.0;  // packed degrees
  double DHeight = 0.0;     // carried and stored, used by no computation
  friend bool operator==(const MomentRecord&, const MomentRecord&) = default;
};

// Object states by object number: 0 not used, 1 used, 9 used without aspects.
using ObjectMask = std::array<std::int16_t, ObjectCount>;

// Address text of a chart. `MoreLines` holds the further lines as stored:
// each line followed by a carriage return (13).
struct AddressBlock {
  std::string FirstLine;  // up to 70 characters
  std::string MoreLines;  // up to 69 characters
  friend bool operator==(const AddressBlock&, const AddressBlock&) = default;
};

using ObjectTable = std::array<double, ObjectCount>;
using PlanetTable = std::array<double, PlanetCount>;

constexpr ObjectTable UndefinedObjects() {
  ObjectTable t{};
  t.fill(Undefined);
  return t;
}
constexpr PlanetTable UndefinedPlanets() {
  PlanetTable t{};
  t.fill(Undefined);
  return t;
}

// One chart. The computed tables are filled by the chart computation; they
// start as Undefined.
struct ChartRecord {
  double T = 0.0;  // Julian centuries of UT from 1900 January 0.5
  MomentRecord Moment;
  std::string AstName;  // up to 255 characters
  ObjectMask Mask{};
  AddressBlock Address;
  std::uint8_t Sex = 0;       // 0 female, 1 male
  std::int32_t Relation = 0;  // 0..4

  ObjectTable GeoLong = UndefinedObjects();
  ObjectTable GeoLongLater = UndefinedObjects();
  ObjectTable Helio = UndefinedObjects();
  ObjectTable Sidereal = UndefinedObjects();
  ObjectTable SiderealLater = UndefinedObjects();
  ObjectTable Draconic = UndefinedObjects();
  ObjectTable DraconicLater = UndefinedObjects();
  PlanetTable GeoLat = UndefinedPlanets();
  PlanetTable RVur = UndefinedPlanets();
  PlanetTable Decl = UndefinedPlanets();
  PlanetTable DeclLater = UndefinedPlanets();
  PlanetTable GeoDistance = UndefinedPlanets();
  PlanetTable HelioLat = UndefinedPlanets();
  PlanetTable HelioDistance = UndefinedPlanets();
  PlanetTable Reserved = UndefinedPlanets();
  PlanetTable DailyMotion = UndefinedPlanets();
  double TopoMoonLong = Undefined;
  double TopoMoonLat = Undefined;
};

// Coordinate kinds 0..6: "Geo Long", "Geo Lat", "R Vur", "Decl", "Helio",
// "Sidereal", "Draconic". The table of a kind (40 or 10 entries by object
// number); an empty span for any other kind.
std::span<const double> CoordinateTable(const ChartRecord& chart, int kind);
std::span<double> CoordinateTable(ChartRecord& chart, int kind);

// Record of the link file: a moment and a chart name.
struct ChartLinkRecord {
  MomentRecord Moment;
  std::string AstName;
  friend bool operator==(const ChartLinkRecord&, const ChartLinkRecord&) = default;
};

// The link record's moment becomes the chart's moment and its name the
// chart's name; nothing else of the chart changes.
void CopyLinkRecordToChart(ChartRecord& chart, const ChartLinkRecord& link);

// Stored moment (131 bytes): IYear, IMonth, IDay (int32), DHNatal, DGreen
// (double), Place (length byte + 78), DLatitude, DLongitude, DHeight (double).
MomentRecord ReadMomentRecord(std::span<const unsigned char, MomentRecordSize> bytes,
                              CodePage page = CodePage::Win1251);
void WriteMomentRecord(const MomentRecord& m, std::span<unsigned char, MomentRecordSize> bytes,
                       CodePage page = CodePage::Win1251);

// Years a chart can hold (as the chart data dialog's year edit).
inline constexpr std::int32_t MomentYearMin = -2500;
inline constexpr std::int32_t MomentYearMax = 3500;

// A day of the calendar: no year 0 (-1 is 1 BC), the Julian calendar up to
// 1582 October 4, the Gregorian from 1582 October 15.
bool IsCalendarDate(std::int32_t year, std::int32_t month, std::int32_t day);

// A local time that reads 24 h (24.0, 23.60 or 23.5960, as a moment converted
// from T may give) becomes 0 h of the next day, the same moment; true when it
// did. A date that is no calendar date is left as it is.
bool CarryMidnight(MomentRecord& m);

// Why the moment is no chart (empty when it is one): a calendar date of the
// years -2500..3500, a local time from 0 up to 24 h, a zone of at most 15 h
// either way, a latitude of at most 90 degrees and a longitude of at most 180
// either way (the values as they read, so 10.75 is 11 h 15 m and 89.75 lies
// beyond the pole), and a finite height.
std::string MomentProblem(const MomentRecord& m);
bool IsValidMoment(const MomentRecord& m);

// Stored link record (387 bytes): the stored moment, then the name (length
// byte + 255). A time of 24 h is taken as 0 h of the next day. Refused
// (nullopt, and `problem` says why when given) when the moment is no chart.
std::optional<ChartLinkRecord> ReadChartLinkRecord(
    std::span<const unsigned char, ChartLinkRecordSize> bytes, std::string* problem = nullptr);
void WriteChartLinkRecord(const ChartLinkRecord& r,
                          std::span<unsigned char, ChartLinkRecordSize> bytes);

// The three records of a link file, for charts 0, 1 and 2. A refused record
// is nullopt (its chart keeps what it has).
using LinkFileRecords = std::array<std::optional<ChartLinkRecord>, LinkFileRecordCount>;

// Reads "OrvaInterLink.$$$" (only when it is a plain file). nullopt when the
// file is missing, unreadable or shorter than three records; anything after
// the third record is not read. `problem`, when given, says what was not taken
// (empty when the file is missing or every record was taken).
std::optional<LinkFileRecords> ReadLinkFile(const std::filesystem::path& path,
                                            std::string* problem = nullptr);

// Stored address block (141 bytes): first line (length byte + 70), then the
// further lines, zero-terminated, in 70 bytes.
AddressBlock ReadAddressBlock(std::span<const unsigned char, AddressBlockSize> bytes,
                              CodePage page = CodePage::Win1251);
void WriteAddressBlock(const AddressBlock& a, std::span<unsigned char, AddressBlockSize> bytes,
                       CodePage page = CodePage::Win1251);

// The six program-wide chart records: 0 natal, 1 second chart, 2 "Transit",
// 3 and 4 unused, 5 scratch. They live until the process ends; not
// synchronised (the GUI thread owns them).
using ChartSlotArray = std::array<ChartRecord, ChartSlotCount>;
ChartSlotArray& ChartSlots();
ChartRecord& ChartSlot(int slot);  // slot 0..5
// Back to freshly allocated records (tests).
void ResetChartSlots();

}  // namespace orva
