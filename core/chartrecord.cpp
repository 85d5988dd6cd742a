/*
 * Turns stored bytes into moments, link records and address blocks and back, decides whether a
 * moment can be a chart, and holds the program-wide chart slots. A link file goes through
 * ReadLinkFile, which hands each 387-byte slice to ReadChartLinkRecord; that reads the moment,
 * carries a time of 24 h into the next day and then asks MomentProblem whether to refuse it. The
 * writers check nothing, so a caller that needs a valid moment tests it first. The slots are
 * shared mutable state without a lock.
 */
#include "core/chartrecord.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/outsidefile.h"

namespace orva {

namespace {

// Offsets of the stored moment.
constexpr std::size_t OffYear = 0;
constexpr std::size_t OffMonth = 4;
constexpr std::size_t OffDay = 8;
constexpr std::size_t OffHour = 12;
constexpr std::size_t OffZone = 20;
constexpr std::size_t OffPlace = 28;
// The place takes a length byte and 78 characters: 28 + 1 + 78 = 107. The numbers from here on are
// unaligned, so they are read byte by byte and not through a cast pointer.
constexpr std::size_t OffLatitude = 107;
constexpr std::size_t OffLongitude = 115;
constexpr std::size_t OffHeight = 123;
// Offset of the name in the link record.
constexpr std::size_t OffName = 131;
// Offset of the further lines in the address block.
constexpr std::size_t OffMoreLines = 71;

// Chart is ChartRecord or const ChartRecord, so one switch serves both overloads below. The tables
// differ in length (10 entries for kinds 1 to 3, 40 for the others), so index by the size of the
// span returned.
template <typename Chart, typename Span>
Span KindTable(Chart& chart, int kind) {
  switch (kind) {
    case 0: return Span(chart.GeoLong);
    case 1: return Span(chart.GeoLat);
    case 2: return Span(chart.RVur);
    case 3: return Span(chart.Decl);
    case 4: return Span(chart.Helio);
    case 5: return Span(chart.Sidereal);
    case 6: return Span(chart.Draconic);
    default: return Span();
  }
}

}  // namespace

std::span<const double> CoordinateTable(const ChartRecord& chart, int kind) {
  return KindTable<const ChartRecord, std::span<const double>>(chart, kind);
}

std::span<double> CoordinateTable(ChartRecord& chart, int kind) {
  return KindTable<ChartRecord, std::span<double>>(chart, kind);
}

// T and the computed tables still belong to the former moment afterwards; the chart has to be
// computed again before they fit the new one.
void CopyLinkRecordToChart(ChartRecord& chart, const ChartLinkRecord& link) {
  chart.Moment = link.Moment;
  chart.AstName = link.AstName;
}

// Takes the fields as they stand, without judging them; ReadChartLinkRecord does the checking for
// link records.
MomentRecord ReadMomentRecord(std::span<const unsigned char, MomentRecordSize> bytes,
                              CodePage page) {
  const unsigned char* p = bytes.data();
  MomentRecord m;
  m.IYear = ReadInt32LE(p + OffYear);
  m.IMonth = ReadInt32LE(p + OffMonth);
  m.IDay = ReadInt32LE(p + OffDay);
  m.DHNatal = ReadDoubleLE(p + OffHour);
  m.DGreen = ReadDoubleLE(p + OffZone);
  m.Place = ReadShortString(p + OffPlace, PlaceMaxLength, page);
  m.DLatitude = ReadDoubleLE(p + OffLatitude);
  m.DLongitude = ReadDoubleLE(p + OffLongitude);
  m.DHeight = ReadDoubleLE(p + OffHeight);
  return m;
}

void WriteMomentRecord(const MomentRecord& m, std::span<unsigned char, MomentRecordSize> bytes,
                       CodePage page) {
  unsigned char* p = bytes.data();
  std::memset(p, 0, MomentRecordSize);
  WriteInt32LE(p + OffYear, m.IYear);
  WriteInt32LE(p + OffMonth, m.IMonth);
  WriteInt32LE(p + OffDay, m.IDay);
  WriteDoubleLE(p + OffHour, m.DHNatal);
  WriteDoubleLE(p + OffZone, m.DGreen);
  WriteShortString(p + OffPlace, PlaceMaxLength, m.Place, page);
  WriteDoubleLE(p + OffLatitude, m.DLatitude);
  WriteDoubleLE(p + OffLongitude, m.DLongitude);
  WriteDoubleLE(p + OffHeight, m.DHeight);
}

bool IsCalendarDate(std::int32_t year, std::int32_t month, std::int32_t day) {
  // The month is checked here because it indexes Days below; the upper limit of the day waits for
  // the month's length.
  if (year == 0 || month < 1 || month > 12 || day < 1) return false;
  // The Gregorian calendar follows 1582 October 4 with October 15.
  const bool gregorian = year > 1582 || (year == 1582 && month > 10) || (year == 1582 && month == 10 && day >= 15);
  if (year == 1582 && month == 10 && day > 4 && day < 15) return false;
  const std::int32_t y = year < 0 ? year + 1 : year;  // 1 BC is the leap year 0
  // The year 1500 is a leap year under the Julian rule, 1900 is none under the Gregorian one. The
  // shift above makes -1 count as 0 and -5 as -4, both leap years.
  const bool leap = gregorian ? (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 : y % 4 == 0;
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return day <= Days[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool CarryMidnight(MomentRecord& m) {
  // 23.5960 reads as 23 h + 59 min + 60 s = 24. The tolerance only absorbs the division by 3600:
  // the nearest other value is a whole second, about 0.00028 h, away.
  if (!std::isfinite(m.DHNatal) || std::fabs(SexagesimalToDecimal(m.DHNatal) - 24.0) > 1e-9) return false;
  if (!IsCalendarDate(m.IYear, m.IMonth, m.IDay)) return false;
  std::int32_t year = m.IYear, month = m.IMonth, day = m.IDay + 1;
  if (year == 1582 && month == 10 && day == 5) day = 15;  // the calendar reform
  // The next day is tried first and rolled over only when the calendar lacks it, so month lengths
  // and leap years stay in IsCalendarDate alone. December 31 of 1 BC (-1) becomes January 1 of AD
  // 1.
  if (!IsCalendarDate(year, month, day)) {
    day = 1;
    if (++month > 12) {
      month = 1;
      if (++year == 0) year = 1;  // 1 BC is followed by AD 1
    }
  }
  m.IYear = year;
  m.IMonth = month;
  m.IDay = day;
  m.DHNatal = 0.0;
  return true;
}

std::string MomentProblem(const MomentRecord& m) {
  auto text = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return std::string(buf);
  };
  // Tests run in a fixed order and the first failure is the one reported. The year 0 passes this
  // range and is caught by the calendar test.
  if (m.IYear < MomentYearMin || m.IYear > MomentYearMax)
    return "the year " + std::to_string(m.IYear) + " lies outside -2500..3500";
  if (!IsCalendarDate(m.IYear, m.IMonth, m.IDay))
    return "the date " + std::to_string(m.IDay) + "." + std::to_string(m.IMonth) + "." + std::to_string(m.IYear) +
           " is not in the calendar";
  // The packed values as they read: minutes and seconds of 60 and more count as what they add.
  auto beyond = [](double packed, double lo, double hi, bool upperIncluded) {
    // A NaN would slip through the comparisons below, since each of them is false for it.
    if (!std::isfinite(packed)) return true;
    const double v = SexagesimalToDecimal(packed);
    return v < lo || (upperIncluded ? v > hi : v >= hi);
  };
  // The upper end is excluded, so 24.0 and 23.5960 are refused here unless CarryMidnight has run
  // before.
  if (beyond(m.DHNatal, 0.0, 24.0, false)) return "the time " + text(m.DHNatal) + " is no time of day";
  if (beyond(m.DGreen, -15.0, 15.0, true)) return "the zone " + text(m.DGreen) + " lies beyond 15 hours";
  if (beyond(m.DLatitude, -90.0, 90.0, true)) return "the latitude " + text(m.DLatitude) + " lies beyond the pole";
  if (beyond(m.DLongitude, -180.0, 180.0, true))
    return "the longitude " + text(m.DLongitude) + " lies beyond 180 degrees";
  if (!std::isfinite(m.DHeight)) return "the height is not a number";
  return {};
}

bool IsValidMoment(const MomentRecord& m) { return MomentProblem(m).empty(); }

std::optional<ChartLinkRecord> ReadChartLinkRecord(
    std::span<const unsigned char, ChartLinkRecordSize> bytes, std::string* problem) {
  ChartLinkRecord r;
  r.Moment = ReadMomentRecord(bytes.first<MomentRecordSize>());
  // Must come before the check: MomentProblem would refuse the 24 h that this turns into 0 h.
  CarryMidnight(r.Moment);
  std::string why = MomentProblem(r.Moment);
  if (!why.empty()) {
    if (problem != nullptr) *problem = std::move(why);
    return std::nullopt;
  }
  if (problem != nullptr) problem->clear();
  r.AstName = ReadShortString(bytes.data() + OffName, AstNameMaxLength);
  return r;
}

// Fills the whole record: 131 bytes of moment, then a length byte and 255 name bytes, 387
// together.
void WriteChartLinkRecord(const ChartLinkRecord& r,
                          std::span<unsigned char, ChartLinkRecordSize> bytes) {
  WriteMomentRecord(r.Moment, bytes.first<MomentRecordSize>());
  WriteShortString(bytes.data() + OffName, AstNameMaxLength, r.AstName);
}

std::optional<LinkFileRecords> ReadLinkFile(const std::filesystem::path& path, std::string* problem) {
  const std::size_t size = ChartLinkRecordSize * LinkFileRecordCount;
  std::string data;
  OutsideFileProblem kind = OutsideFileProblem::None;
  FileResult read = ReadOutsideFileStart(path, size, data, &kind);
  // Both a failed read and a file with fewer than 3 * 387 = 1161 bytes end here. A missing file
  // leaves the problem text empty, so the caller can tell it from a damaged one.
  if (!read || data.size() != size) {
    if (problem != nullptr) {
      if (!read) *problem = kind == OutsideFileProblem::Missing ? std::string() : read.message;
      else *problem = "\"" + path.string() + "\" holds " + std::to_string(data.size()) + " bytes, not three records of 387";
    }
    return std::nullopt;
  }
  LinkFileRecords records;
  if (problem != nullptr) problem->clear();
  for (std::size_t k = 0; k < LinkFileRecordCount; ++k) {
    std::span<const unsigned char, ChartLinkRecordSize> rec(
        reinterpret_cast<const unsigned char*>(data.data()) + k * ChartLinkRecordSize, ChartLinkRecordSize);
    std::string why;
    // A refused record does not stop the loop; the others are still taken and the reasons are
    // joined with "; ".
    records[k] = ReadChartLinkRecord(rec, &why);
    if (!records[k] && problem != nullptr)
      *problem += (problem->empty() ? "" : "; ") + std::string("record ") + std::to_string(k + 1) + " of \"" +
                  path.string() + "\" is no chart: " + why;
  }
  return records;
}

AddressBlock ReadAddressBlock(std::span<const unsigned char, AddressBlockSize> bytes,
                              CodePage page) {
  AddressBlock a;
  a.FirstLine = ReadShortString(bytes.data(), AddressLineMaxLength, page);
  const unsigned char* more = bytes.data() + OffMoreLines;
  // Looks at no more than 69 bytes, so a block without a zero byte still ends inside its field.
  std::size_t len = 0;
  while (len < AddressMoreMaxLength && more[len] != 0) ++len;
  a.MoreLines = DecodeText(std::string_view(reinterpret_cast<const char*>(more), len), page);
  return a;
}

void WriteAddressBlock(const AddressBlock& a, std::span<unsigned char, AddressBlockSize> bytes,
                       CodePage page) {
  unsigned char* p = bytes.data();
  std::memset(p, 0, AddressBlockSize);
  WriteShortString(p, AddressLineMaxLength, a.FirstLine, page);
  // Cut by characters first, then again by bytes below, because folding can lengthen the text (ß
  // becomes ss).
  std::string more = EncodeText(Utf8Truncate(a.MoreLines, AddressMoreMaxLength), page);
  // A zero byte ends the text; none may sit inside it.
  const std::size_t zero = more.find('\0');
  if (zero != std::string::npos) more.resize(zero);
  if (more.size() > AddressMoreMaxLength) more.resize(AddressMoreMaxLength);
  // Ends at byte 71 + 69 = 140 at the latest, so the block's last byte keeps the zero set above as
  // terminator.
  std::memcpy(p + OffMoreLines, more.data(), more.size());
}

namespace {

// Built at the first call, so code that runs during static initialisation can use the slots too.
ChartSlotArray& SlotStorage() {
  static ChartSlotArray slots;
  return slots;
}

}  // namespace

ChartSlotArray& ChartSlots() { return SlotStorage(); }

// A slot outside the array throws std::out_of_range; a negative one becomes a huge index and
// throws as well.
ChartRecord& ChartSlot(int slot) { return SlotStorage().at(static_cast<std::size_t>(slot)); }

// Assigns in place, so references handed out by ChartSlot stay valid and see the emptied records.
void ResetChartSlots() {
  for (ChartRecord& c : SlotStorage()) c = ChartRecord();
}

}  // namespace orva
