#include "core/chartrecord.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace orva {

namespace {

// Offsets of the stored moment.
constexpr std::size_t OffYear = 0;
constexpr std::size_t OffMonth = 4;
constexpr std::size_t OffDay = 8;
constexpr std::size_t OffHour = 12;
constexpr std::size_t OffZone = 20;
constexpr std::size_t OffPlace = 28;
constexpr std::size_t OffLatitude = 107;
constexpr std::size_t OffLongitude = 115;
constexpr std::size_t OffHeight = 123;
// Offset of the name in the link record.
constexpr std::size_t OffName = 131;
// Offset of the further lines in the address block.
constexpr std::size_t OffMoreLines = 71;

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

void CopyLinkRecordToChart(ChartRecord& chart, const ChartLinkRecord& link) {
  chart.Moment = link.Moment;
  chart.AstName = link.AstName;
}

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

bool IsValidMoment(const MomentRecord& m) {
  return m.IMonth >= 1 && m.IMonth <= 12 && m.IDay >= 1 && m.IDay <= 31 &&
         std::isfinite(m.DHNatal) && std::isfinite(m.DGreen) && std::isfinite(m.DLatitude) &&
         std::isfinite(m.DLongitude) && std::isfinite(m.DHeight);
}

std::optional<ChartLinkRecord> ReadChartLinkRecord(
    std::span<const unsigned char, ChartLinkRecordSize> bytes) {
  ChartLinkRecord r;
  r.Moment = ReadMomentRecord(bytes.first<MomentRecordSize>());
  if (!IsValidMoment(r.Moment)) return std::nullopt;
  r.AstName = ReadShortString(bytes.data() + OffName, AstNameMaxLength);
  return r;
}

void WriteChartLinkRecord(const ChartLinkRecord& r,
                          std::span<unsigned char, ChartLinkRecordSize> bytes) {
  WriteMomentRecord(r.Moment, bytes.first<MomentRecordSize>());
  WriteShortString(bytes.data() + OffName, AstNameMaxLength, r.AstName);
}

std::optional<LinkFileRecords> ReadLinkFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> data(ChartLinkRecordSize * LinkFileRecordCount);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (in.gcount() != static_cast<std::streamsize>(data.size())) return std::nullopt;
  LinkFileRecords records;
  for (std::size_t k = 0; k < LinkFileRecordCount; ++k) {
    std::span<const unsigned char, ChartLinkRecordSize> rec(data.data() + k * ChartLinkRecordSize,
                                                            ChartLinkRecordSize);
    records[k] = ReadChartLinkRecord(rec);
  }
  return records;
}

AddressBlock ReadAddressBlock(std::span<const unsigned char, AddressBlockSize> bytes,
                              CodePage page) {
  AddressBlock a;
  a.FirstLine = ReadShortString(bytes.data(), AddressLineMaxLength, page);
  const unsigned char* more = bytes.data() + OffMoreLines;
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
  std::string more = EncodeText(Utf8Truncate(a.MoreLines, AddressMoreMaxLength), page);
  // A zero byte ends the text; none may sit inside it.
  const std::size_t zero = more.find('\0');
  if (zero != std::string::npos) more.resize(zero);
  if (more.size() > AddressMoreMaxLength) more.resize(AddressMoreMaxLength);
  std::memcpy(p + OffMoreLines, more.data(), more.size());
}

namespace {

ChartSlotArray& SlotStorage() {
  static ChartSlotArray slots;
  return slots;
}

}  // namespace

ChartSlotArray& ChartSlots() { return SlotStorage(); }

ChartRecord& ChartSlot(int slot) { return SlotStorage().at(static_cast<std::size_t>(slot)); }

void ResetChartSlots() {
  for (ChartRecord& c : SlotStorage()) c = ChartRecord();
}

}  // namespace orva
