#include "chartdata/chartdb.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>

#include "core/conv.h"
#include "core/outsidefile.h"
#include "core/timescale.h"

namespace orva {

std::unique_ptr<TOperating_BD> OperatingBase;

namespace {

// Offsets of the stored record.
constexpr std::size_t OffYear = 0, OffMonth = 2, OffDay = 4, OffTime = 6, OffZone = 14, OffPlace = 22,
                      OffLat = 101, OffLon = 109, OffHeight = 117, OffName = 125, OffLoaded = 226,
                      OffStatus = 227, OffAddress = 228;
// Further lines of the address block inside the record.
constexpr std::size_t OffMoreLines = OffAddress + 71;
constexpr std::size_t MarkerLength = 8;

// Offsets of the ".TSJ" record.
constexpr std::size_t TsjMonth = 0, TsjDay = 1, TsjYear = 2, TsjTime = 4, TsjZone = 8, TsjLat = 10,
                      TsjLon = 14, TsjLetter = 18, TsjName = 19, TsjNameField = 25, TsjLong = 69,
                      TsjNode = 89, TsjAsc = 91, TsjMc = 93, TsjCusp11 = 123, TsjCusp12 = 125,
                      TsjCusp2 = 127, TsjCusp3 = 129, TsjLatitudes = 131;

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A position in arc-minutes as stored in 16 bits; anything that is not a position gives 0.
std::int16_t ArcMinutes(double degrees) {
  if (!std::isfinite(degrees) || IsUndefined(std::fabs(degrees))) return 0;
  double v = std::trunc(degrees * 60.0);
  if (v > std::numeric_limits<std::int16_t>::max() || v < std::numeric_limits<std::int16_t>::min()) return 0;
  return static_cast<std::int16_t>(v);
}

// sign x (d + m/100 + s/10000) from a count of seconds (of arc or of time).
double PackedFromSeconds(std::int64_t v) {
  double sign = v > 0 ? 1.0 : -1.0;
  std::int64_t a = v < 0 ? -v : v;
  std::int64_t d = a / 3600, m = (a - 3600 * d) / 60, s = a % 60;
  return sign * (static_cast<double>(d) + static_cast<double>(m) / 100.0 + static_cast<double>(s) / 10000.0);
}

template <typename Int>
Int Clamped(std::int64_t v) {
  return static_cast<Int>(std::clamp<std::int64_t>(v, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
}

// 3600 h + 60 m + s of a packed value (a value far out of range is clamped, never overflows).
std::int64_t SecondsOfPacked(double packed) {
  std::int32_t d = 0, m = 0, s = 0;
  SexagesimalToDMS(packed, d, m, s);
  return 3600 * static_cast<std::int64_t>(d) + 60 * m + s;
}

// sign x (3600 d + 60 m + s) of a packed value.
std::int32_t SecondsFromPacked(double packed) {
  std::int64_t sign = packed > 0 ? 1 : -1;
  return Clamped<std::int32_t>(sign * SecondsOfPacked(std::fabs(packed)));
}

// A packed coordinate as the ".DDD" writer prints it; a value that prints as zero is zero, so that
// -0 never shows as "-0.0000".
std::string DddCoordinate(double v) {
  if (std::round(v * 10000.0) == 0.0) v = 0.0;
  return FloatToStrWidth(6, 4, v);
}

std::size_t SkipBlanks(const std::string& s, std::size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}
std::size_t SkipWord(const std::string& s, std::size_t i) {
  while (i < s.size() && s[i] != ' ') ++i;
  return i;
}

// The date-time-place text that follows the name of a ".DDD" line. The bracket part may be written
// with blanks ("25.12.1990.14:30 (55.45N, 37.35E)"); it is taken whole, without its blanks. Empty
// when the line has a bracket that is not closed.
std::string DddDateText(const std::string& line, std::size_t afterName) {
  std::size_t start = SkipBlanks(line, afterName);
  std::size_t wordEnd = SkipWord(line, start);
  std::size_t open = line.find('(', start);
  if (open == std::string::npos) return line.substr(start, wordEnd - start);
  // The bracket belongs to the date only when nothing but blanks stands between them.
  if (open > wordEnd && SkipBlanks(line, wordEnd) != open) return line.substr(start, wordEnd - start);
  std::size_t close = line.find(')', open);
  if (close == std::string::npos) return {};
  std::string text = line.substr(start, std::min(wordEnd, open) - start);
  text += '(';
  for (std::size_t i = open + 1; i < close; ++i)
    if (line[i] != ' ') text += line[i];
  text += ')';
  return text;
}

// The Universal date of the moment T and its time of day, packed, to the nearest second: 59.7
// seconds make the next minute, and the minutes and hours carry on into the date.
double UniversalDateAndTime(double T, std::int32_t& year, std::int32_t& month, std::int32_t& day) {
  constexpr double Limit = 1.0e4;  // centuries either way, as the calendar conversion takes them
  if (!std::isfinite(T)) T = 0.0;
  T = std::clamp(T, -Limit, Limit);
  // Seconds since 1899 December 31, 0h.
  const auto seconds = static_cast<std::int64_t>(std::llround((T * 36525.0 + 0.5) * 86400.0));
  std::int64_t days = seconds / 86400;
  std::int64_t second = seconds % 86400;
  if (second < 0) {
    second += 86400;
    --days;
  }
  double hour = 0.0, packed = 0.0;
  CenturiesToDate(static_cast<double>(days) / 36525.0, year, month, day, hour, packed);  // that day's noon
  return static_cast<double>(second / 3600) + static_cast<double>(second % 3600 / 60) / 100.0 +
         static_cast<double>(second % 60) / 10000.0;
}

// A file entry of a rewrite: a chart, or bytes that are written back as they were (a ".DDD" line
// that does not parse).
struct FileEntry {
  bool isRecord = true;
  // The entry was read from the file: `raw` holds it as stored. A ".DDD" line and the header of
  // a ".TSJ" record are written back from it byte for byte.
  bool stored = false;
  ChartDbRecord record;
  std::string raw;      // the stored bytes (".DDD": the line without its end)
  std::string lineEnd;  // ".DDD": the end of the line ("\r\n", "\n", "\r", or none at the end)
};

void AppendBytes(std::vector<std::uint8_t>& out, std::string_view bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// `progress` hears of the entries written as the steps from `first` to `first` + `span` of `total`.
FileResult BuildFileBytes(ChartDbKind kind, const std::vector<FileEntry>& entries, const std::string& tail,
                          const std::filesystem::path& name, std::vector<std::uint8_t>& out,
                          const ChartFileProgress& progress, std::size_t first, std::size_t span,
                          std::size_t total) {
  out.clear();
  std::size_t written = 0;
  auto append = [&out](const unsigned char* p, std::size_t n) { out.insert(out.end(), p, p + n); };
  auto notComputed = [&name](const ChartDbRecord& r) {
    return FileResult::Fail("Cannot write \"" + name.string() + "\": the chart \"" + r.AstName +
                            "\" could not be computed; the file was left unchanged");
  };
  // Every chart made here must read back as it was given, folded: nothing is written otherwise.
  for (const FileEntry& e : entries)
    if (e.isRecord && !e.stored && e.record.Status != DeletedStatus)
      if (FileResult fits = CheckRecordFitsFile(e.record, name); !fits) return fits;
  for (const FileEntry& e : entries) {
    if (progress) progress(first + ++written * span / entries.size(), total);
    if (!e.isRecord) {
      AppendBytes(out, e.raw);
      AppendBytes(out, e.lineEnd);
      continue;
    }
    if (e.record.Status == DeletedStatus) continue;
    switch (kind) {
      case ChartDbKind::Wdd: {
        WddRecord wdd{};
        DbRecordToWddRecord(e.record, wdd);
        append(wdd.data(), wdd.size());
        break;
      }
      case ChartDbKind::Tsj: {
        TsjRecord tsj{};
        if (e.stored && e.raw.size() == TsjRecordSize) {
          // The record keeps its stored header; only its positions are computed again.
          std::memcpy(tsj.data(), e.raw.data(), TsjRecordSize);
          if (!RefreshTsjPositions(e.record, tsj)) return notComputed(e.record);
        } else if (!DbRecordToTsjRecord(e.record, tsj)) {
          return notComputed(e.record);
        }
        append(tsj.data(), tsj.size());
        break;
      }
      case ChartDbKind::Ddd: {
        if (e.stored) {
          AppendBytes(out, e.raw);
        } else {
          std::string line;
          FormatDddLine(e.record, line);
          AppendBytes(out, EncodeText(line, CodePage::Dos866));
        }
        AppendBytes(out, e.lineEnd);
        break;
      }
      case ChartDbKind::Qvm: {
        ChartDbBytes b = EncodeDbRecord(e.record);
        append(b.data(), b.size());
        break;
      }
      case ChartDbKind::None:
        break;
    }
  }
  AppendBytes(out, tail);
  return FileResult::Ok();
}

std::size_t TypedRecordSize(ChartDbKind kind) {
  switch (kind) {
    case ChartDbKind::Wdd: return WddRecordSize;
    case ChartDbKind::Tsj: return TsjRecordSize;
    case ChartDbKind::Qvm: return ChartDbRecordSize;
    default: return 0;
  }
}

std::uint8_t ScrambleKeyStep(std::uint8_t k) { return static_cast<std::uint8_t>(k * 13u + 0x35u); }

void XorScramble(ChartDbBytes& bytes) {
  std::uint8_t k = 0xA7;
  for (std::size_t i = 0; i < OffAddress; ++i) {
    bytes[i] ^= k;
    k = ScrambleKeyStep(k);
  }
}

}  // namespace

// ------------------------------------------------------------------ records ---

ChartDbRecord DecodeDbRecord(const ChartDbBytes& stored) {
  ChartDbBytes bytes = stored;
  UnscrambleDbRecord(bytes);
  const unsigned char* p = bytes.data();
  ChartDbRecord r;
  r.IYear = ReadInt16LE(p + OffYear);
  r.IMonth = ReadInt16LE(p + OffMonth);
  r.IDay = ReadInt16LE(p + OffDay);
  r.DHNatal = ReadDoubleLE(p + OffTime);
  r.DGreen = ReadDoubleLE(p + OffZone);
  r.Place = ReadShortString(p + OffPlace, DbPlaceMaxLength);
  r.DLatitude = ReadDoubleLE(p + OffLat);
  r.DLongitude = ReadDoubleLE(p + OffLon);
  r.DHeight = ReadDoubleLE(p + OffHeight);
  r.AstName = ReadShortString(p + OffName, DbNameMaxLength);
  r.Loaded = p[OffLoaded];
  r.Status = p[OffStatus];
  r.Address = ReadAddressBlock(std::span<const unsigned char, AddressBlockSize>(p + OffAddress, AddressBlockSize));
  return r;
}

ChartDbBytes EncodeDbRecord(const ChartDbRecord& r) {
  ChartDbBytes bytes{};
  unsigned char* p = bytes.data();
  WriteInt16LE(p + OffYear, r.IYear);
  WriteInt16LE(p + OffMonth, r.IMonth);
  WriteInt16LE(p + OffDay, r.IDay);
  WriteDoubleLE(p + OffTime, r.DHNatal);
  WriteDoubleLE(p + OffZone, r.DGreen);
  WriteShortString(p + OffPlace, DbPlaceMaxLength, r.Place);
  WriteDoubleLE(p + OffLat, r.DLatitude);
  WriteDoubleLE(p + OffLon, r.DLongitude);
  WriteDoubleLE(p + OffHeight, r.DHeight);
  WriteShortString(p + OffName, DbNameMaxLength, r.AstName);
  p[OffLoaded] = r.Loaded;
  p[OffStatus] = r.Status;
  WriteAddressBlock(r.Address, std::span<unsigned char, AddressBlockSize>(p + OffAddress, AddressBlockSize));
  // Further lines that begin with the marker would be read back as a scrambled record: the
  // marker's first character (an escape, which no address holds on purpose) becomes a blank.
  if (std::memcmp(p + OffMoreLines, ScrambleMarker, MarkerLength) == 0) p[OffMoreLines] = ' ';
  return bytes;
}

bool UnscrambleDbRecord(ChartDbBytes& bytes) {
  if (std::memcmp(bytes.data() + OffMoreLines, ScrambleMarker, MarkerLength) != 0) return false;
  XorScramble(bytes);
  // The further lines follow the marker; move them back into place.
  std::memmove(bytes.data() + OffMoreLines, bytes.data() + OffMoreLines + MarkerLength,
               ChartDbRecordSize - OffMoreLines - MarkerLength);
  std::memset(bytes.data() + ChartDbRecordSize - MarkerLength, 0, MarkerLength);
  return true;
}

// ------------------------------------------------------------------- texts ---

namespace {

// A character as a message shows it: itself in quotation marks with its code, or its code alone
// for a control character.
std::string CharacterForMessage(char32_t cp) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return code;
  std::string shown = "\"";
  AppendUtf8(shown, cp);
  return shown + "\" (" + code + ")";
}

}  // namespace

FileResult CheckRecordFitsFile(const ChartDbRecord& r, const std::filesystem::path& name) {
  const ChartDbKind kind = ChartDbFileKind(name);
  if (kind == ChartDbKind::None) return FileResult::Ok();
  struct Field {
    const char* caption;  // as the chart data dialog and the address editor show it
    const std::string& text;
    std::size_t maxChars;
  };
  std::vector<Field> fields;
  fields.push_back({"Имя", r.AstName, kind == ChartDbKind::Tsj ? TsjNameMaxLength : DbNameMaxLength});
  if (kind == ChartDbKind::Qvm || kind == ChartDbKind::Wdd) fields.push_back({"Место", r.Place, DbPlaceMaxLength});
  if (kind == ChartDbKind::Qvm) {
    fields.push_back({"Адрес", r.Address.FirstLine, AddressLineMaxLength});
    fields.push_back({"E-Mail", r.Address.MoreLines, AddressMoreMaxLength});
  }
  const CodePage page = kind == ChartDbKind::Ddd ? CodePage::Dos866 : CodePage::Win1251;
  for (const Field& f : fields) {
    const CodePageFit fit = FitToCodePage(f.text, page, f.maxChars);
    // A zero byte would end the text of a Windows-1251 field (a ".DDD" name writes it as "_").
    const bool endsEarly = page == CodePage::Win1251 && fit.text.find('\0') != std::string::npos;
    if (fit.ok && !endsEarly) continue;
    const char32_t bad = fit.ok ? 0 : fit.unstorable;
    const std::string ext = UpperAscii(name.extension().string());
    return FileResult::Fail(std::string("Поле «") + f.caption + "»: знак " + CharacterForMessage(bad) +
                            " нельзя сохранить в файле " + ext + " (кодовая страница " +
                            (page == CodePage::Dos866 ? "866" : "Windows-1251") +
                            ") ни как есть, ни буквой без надстрочных знаков; в \"" + name.string() +
                            "\" ничего не записано.");
  }
  return FileResult::Ok();
}

// ---------------------------------------------------------------- converters ---

void DbRecordToMoment(const ChartDbRecord& r, MomentRecord& m) {
  m.IYear = r.IYear;
  m.IMonth = r.IMonth;
  m.IDay = r.IDay;
  m.DHNatal = r.DHNatal;
  m.DGreen = r.DGreen;
  m.Place = r.Place;
  m.DLatitude = r.DLatitude;
  m.DLongitude = r.DLongitude;
  m.DHeight = r.DHeight;
}

void MomentToDbRecord(ChartDbRecord& r, const MomentRecord& m) {
  r.IYear = static_cast<std::int16_t>(m.IYear);
  r.IMonth = static_cast<std::int16_t>(m.IMonth);
  r.IDay = static_cast<std::int16_t>(m.IDay);
  r.DHNatal = m.DHNatal;
  r.DGreen = m.DGreen;
  r.Place = Utf8Truncate(m.Place, DbPlaceMaxLength);
  r.DLatitude = m.DLatitude;
  r.DLongitude = m.DLongitude;
  r.DHeight = m.DHeight;
}

void WddRecordToDbRecord(ChartDbRecord& record, const WddRecord& wdd) {
  ChartDbBytes bytes{};
  std::copy(wdd.begin(), wdd.end(), bytes.begin());
  record = DecodeDbRecord(bytes);
}

void DbRecordToWddRecord(const ChartDbRecord& record, WddRecord& wdd) {
  ChartDbBytes bytes = EncodeDbRecord(record);
  std::copy(bytes.begin(), bytes.begin() + WddRecordSize, wdd.begin());
}

void TsjRecordToDbRecord(const TsjRecord& tsj, ChartDbRecord& r) {
  const unsigned char* p = tsj.data();
  std::size_t len = 0;
  while (len < TsjNameField && p[TsjName + len] != 0) ++len;
  r.AstName = Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(p + TsjName), len));
  r.IYear = ReadInt16LE(p + TsjYear);
  r.IMonth = p[TsjMonth];
  r.IDay = p[TsjDay];
  std::int32_t t = ReadInt32LE(p + TsjTime);
  std::int32_t h = t / 3600, m = (t - 3600 * h) / 60, s = t % 60;
  r.DHNatal = h + m / 100.0 + s / 10000.0;
  std::int32_t z = -static_cast<std::int32_t>(ReadInt16LE(p + TsjZone));
  double sign = z > 0 ? 1.0 : -1.0;
  std::int32_t az = z < 0 ? -z : z;
  r.DGreen = sign * (az / 60 + (az % 60) / 100.0);
  r.DLatitude = PackedFromSeconds(ReadInt32LE(p + TsjLat));
  r.DLongitude = PackedFromSeconds(-static_cast<std::int64_t>(ReadInt32LE(p + TsjLon)));
  r.DHeight = 0.0;
  r.Place.clear();
  r.Address = AddressBlock{};
  r.Status = 0;
}

void TsjRecordHeader(const ChartDbRecord& r, TsjRecord& tsj) {
  tsj.fill(0);
  unsigned char* p = tsj.data();
  std::memset(p + TsjName, ' ', TsjNameField);
  std::string name = EncodeText(FitToCodePage(r.AstName, CodePage::Win1251, TsjNameMaxLength).text, CodePage::Win1251);
  name.resize(std::min(name.size(), name.find('\0')));
  std::memcpy(p + TsjName, name.data(), name.size());
  p[TsjName + name.size()] = 0;
  WriteInt16LE(p + TsjYear, r.IYear);
  p[TsjMonth] = static_cast<unsigned char>(r.IMonth & 0xFF);
  p[TsjDay] = static_cast<unsigned char>(r.IDay & 0xFF);
  WriteInt32LE(p + TsjTime, SecondsFromPacked(r.DHNatal));
  std::int64_t sign = r.DGreen > 0 ? 1 : -1;
  std::int32_t h = 0, m = 0, s = 0;
  SexagesimalToDMS(std::fabs(r.DGreen), h, m, s);
  WriteInt16LE(p + TsjZone, Clamped<std::int16_t>(-(sign * (60 * static_cast<std::int64_t>(h) + m))));
  WriteInt32LE(p + TsjLat, SecondsFromPacked(r.DLatitude));
  WriteInt32LE(p + TsjLon, Clamped<std::int32_t>(-static_cast<std::int64_t>(SecondsFromPacked(r.DLongitude))));
  p[TsjLetter] = 'K';
}

void FillTsjPositions(const ChartRecord& chart, TsjRecord& tsj) {
  unsigned char* p = tsj.data();
  for (int i = 0; i < PlanetCount; ++i) {
    std::int16_t lon = ArcMinutes(chart.GeoLong[i]);
    double motion = chart.DailyMotion[i];
    if (std::isfinite(motion) && motion < 0) lon = static_cast<std::int16_t>(-lon);
    WriteInt16LE(p + TsjLong + 2 * i, lon);
    WriteInt16LE(p + TsjLatitudes + 2 * i, ArcMinutes(chart.GeoLat[i]));
  }
  WriteInt16LE(p + TsjNode, ArcMinutes(chart.GeoLong[30]));
  WriteInt16LE(p + TsjAsc, ArcMinutes(chart.GeoLong[18]));
  WriteInt16LE(p + TsjMc, ArcMinutes(chart.GeoLong[27]));
  WriteInt16LE(p + TsjCusp11, ArcMinutes(chart.GeoLong[28]));
  WriteInt16LE(p + TsjCusp12, ArcMinutes(chart.GeoLong[29]));
  WriteInt16LE(p + TsjCusp2, ArcMinutes(chart.GeoLong[19]));
  WriteInt16LE(p + TsjCusp3, ArcMinutes(chart.GeoLong[20]));
  p[TsjLetter] = 'K';
}

void FormatDddLine(const ChartDbRecord& r, std::string& line) {
  // The name as the DOS code page holds it, so that a sign it turns into a blank cannot split it.
  // Control characters (a line break would end the line inside the name) go the way of blanks.
  std::string dos = EncodeText(r.AstName, CodePage::Dos866);
  for (char& c : dos)
    if (c == ' ' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  while (!dos.empty() && dos.back() == '_') dos.pop_back();
  std::string name = dos.empty() ? std::string(DddPlaceholderName) : DecodeText(dos, CodePage::Dos866);

  MomentRecord m;
  DbRecordToMoment(r, m);
  std::int32_t year = 0, month = 0, day = 0;
  const double time = UniversalDateAndTime(MomentToCenturies(m), year, month, day);
  std::string text = LongToStr(day) + "." + LongToStr(month) + "." + LongToStr(year) + ".";
  text = text.substr(0, DddWordMaxLength);
  std::string t = FloatToStrWidth(6, 4, time);
  if (auto dot = t.find('.'); dot != std::string::npos) t[dot] = ':';
  text = (text + t).substr(0, DddWordMaxLength);
  if (r.DLatitude != 0.0 || r.DLongitude != 0.0) {
    text += "(" + DddCoordinate(r.DLatitude) + "," + DddCoordinate(r.DLongitude) + ")";
    text = text.substr(0, DddWordMaxLength);
  }
  line = Utf8Truncate(name + " " + text, DddLineMaxLength);
}

bool ParseDddLine(ChartDbRecord& r, const std::string& line) {
  r.DGreen = 0.0;
  r.DHeight = 0.0;
  r.Place.clear();
  r.Status = 0;
  std::size_t nameStart = SkipBlanks(line, 0);
  std::size_t nameEnd = SkipWord(line, nameStart);
  r.AstName = Utf8Truncate(line.substr(nameStart, nameEnd - nameStart), DbNameMaxLength);
  std::string text = DddDateText(line, nameEnd);
  std::int32_t year = 0, month = 0, day = 0;
  double time = 0.0, lat = 0.0, lon = 0.0;
  if (text.empty() || !ParseDatePlaceText(text, year, month, day, time, lat, lon)) return false;
  r.IYear = static_cast<std::int16_t>(year);
  r.IMonth = static_cast<std::int16_t>(month);
  r.IDay = static_cast<std::int16_t>(day);
  r.DHNatal = time;
  r.DLatitude = lat;
  r.DLongitude = lon;
  r.Address = AddressBlock{};
  return true;
}

ChartDbRecord ChartToDbRecord(const ChartRecord& chart, std::uint8_t loaded) {
  ChartDbRecord r;
  MomentToDbRecord(r, chart.Moment);
  r.AstName = Utf8Truncate(chart.AstName, DbNameMaxLength);
  r.Loaded = loaded;
  r.Status = 0;
  r.Address = chart.Address;
  return r;
}

// --------------------------------------------------------------------- files ---

ChartDbKind ChartDbFileKind(const std::filesystem::path& name) {
  std::string file = name.filename().string();
  auto dot = file.rfind('.');
  if (dot == std::string::npos) return ChartDbKind::None;
  std::string ext = UpperAscii(file.substr(dot));
  if (ext == ".WDD") return ChartDbKind::Wdd;
  if (ext == ".TSJ") return ChartDbKind::Tsj;
  if (ext == ".DDD") return ChartDbKind::Ddd;
  if (ext == ".QVM") return ChartDbKind::Qvm;
  return ChartDbKind::None;
}

bool ChartDbFile::Open(const std::filesystem::path& name, ChartDbKind kind) {
  Close();
  failed_ = false;
  openError_.clear();
  size_ = 0;
  entries_ = 0;
  dddLines_ = 0;
  kind_ = kind;
  name_ = name;
  if (kind == ChartDbKind::None) return true;
  // Only plain files: a FIFO or device with a chart extension must not block or be read.
  FileResult why;
  int fd = OpenPlainFile(name, why);
  if (fd < 0) {
    openError_ = why.message;
    return false;
  }
  struct stat st {};
  file_ = ::fstat(fd, &st) == 0 ? ::fdopen(fd, "rb") : nullptr;
  if (file_ == nullptr) {
    openError_ = "Cannot open \"" + name.string() + "\": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  openError_ = MeasureEntries();
  if (openError_.empty()) return true;
  Close();
  return false;
}

std::string ChartDbFile::MeasureEntries() {
  const std::string tooLarge = "\"" + name_.string() + "\" is too large for a chart file (";
  const std::string notRead = "); it is not read";
  const std::string most = std::to_string(ChartFileMaxEntries);
  const std::string tooManyLines = tooLarge + "more than " + most + " lines" + notRead;
  if (const std::size_t size = TypedRecordSize(kind_); size != 0) {
    entries_ = static_cast<std::size_t>(size_ / size);
    if (entries_ > ChartFileMaxEntries)
      return tooLarge + std::to_string(entries_) + " records, at most " + most + notRead;
    return {};
  }
  if (size_ > DddFileMaxBytes)
    return tooLarge + std::to_string(size_) + " bytes, at most " + std::to_string(DddFileMaxBytes) + notRead;
  // The lines as ReadRecord takes them: each ends at CR LF, LF or CR; a last one needs no end.
  entries_ = 0;
  dddLines_ = 0;
  std::size_t length = 0;
  bool afterCr = false;
  std::vector<char> buffer(1 << 16);
  for (std::size_t n = 0; (n = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0;) {
    for (std::size_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      const bool crLf = afterCr && c == '\n';
      afterCr = c == '\r';
      if (crLf) continue;
      if (c != '\n' && c != '\r') {
        if (++length > DddLineMaxBytes)
          return tooLarge + "line " + std::to_string(entries_ + 1) + " is longer than " +
                 std::to_string(DddLineMaxBytes) + " bytes" + notRead;
        continue;
      }
      if (length > 0) ++dddLines_;
      length = 0;
      if (++entries_ > ChartFileMaxEntries) return tooManyLines;
    }
  }
  if (std::ferror(file_)) return "Cannot read \"" + name_.string() + "\": " + std::strerror(errno);
  if (length > 0) {
    ++dddLines_;
    if (++entries_ > ChartFileMaxEntries) return tooManyLines;
  }
  std::rewind(file_);
  return {};
}

bool ChartDbFile::ReadRest(std::string& bytes) {
  bytes.clear();
  if (file_ == nullptr) return false;
  const long pos = std::ftell(file_);
  if (pos < 0) return false;
  // No further than the file reached when it was opened.
  const std::uint64_t left = size_ > static_cast<std::uint64_t>(pos) ? size_ - static_cast<std::uint64_t>(pos) : 0;
  bytes.resize(static_cast<std::size_t>(left));
  const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file_);
  bytes.resize(n);
  return n == left && !std::ferror(file_);
}

void ChartDbFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool ChartDbFile::Eof() {
  if (file_ == nullptr) return true;
  std::size_t size = TypedRecordSize(kind_);
  if (size != 0) {
    const long pos = std::ftell(file_);
    if (pos < 0) {
      failed_ = true;
      return true;
    }
    // The records the file held when it was opened, so that a file that grows stays within its cap.
    return static_cast<std::uint64_t>(pos) + size > size_;
  }
  int c = std::getc(file_);
  if (c == EOF) {
    if (std::ferror(file_)) failed_ = true;
    return true;
  }
  std::ungetc(c, file_);
  return false;
}

long ChartDbFile::RecordCount() {
  if (file_ == nullptr) return 0;
  std::rewind(file_);
  // ".DDD": the non-empty lines, as counted when the file was opened.
  return TypedRecordSize(kind_) != 0 ? static_cast<long>(entries_) : dddLines_;
}

std::uint8_t ChartDbFile::ReadRecord(ChartDbRecord& record) {
  record.Status = 0;
  lastRaw_.clear();
  lastEnd_.clear();
  if (file_ == nullptr) return ReadIoError;
  std::size_t size = TypedRecordSize(kind_);
  if (size != 0) {
    lastRaw_.resize(size);
    if (std::fread(lastRaw_.data(), 1, size, file_) != size) return ReadIoError;
    const auto* p = reinterpret_cast<const unsigned char*>(lastRaw_.data());
    if (kind_ == ChartDbKind::Qvm) {
      ChartDbBytes bytes;
      std::memcpy(bytes.data(), p, size);
      record = DecodeDbRecord(bytes);
    } else if (kind_ == ChartDbKind::Wdd) {
      WddRecord wdd;
      std::memcpy(wdd.data(), p, size);
      WddRecordToDbRecord(record, wdd);
    } else {
      TsjRecord tsj;
      std::memcpy(tsj.data(), p, size);
      TsjRecordToDbRecord(tsj, record);
    }
    return ReadOk;
  }
  // A line ends at CR LF, LF or CR alone, whichever the file uses.
  int c = 0;
  while ((c = std::getc(file_)) != EOF && c != '\n' && c != '\r') {
    // Longer than a line may be: the file has changed since it was opened.
    if (lastRaw_.size() == DddLineMaxBytes) {
      failed_ = true;
      return ReadIoError;
    }
    lastRaw_ += static_cast<char>(c);
  }
  if (c == EOF && std::ferror(file_)) return ReadIoError;
  if (c == '\n') {
    lastEnd_ = "\n";
  } else if (c == '\r') {
    lastEnd_ = "\r";
    int next = std::getc(file_);
    if (next == '\n') lastEnd_ += '\n';
    else if (next != EOF) std::ungetc(next, file_);
    else if (std::ferror(file_)) return ReadIoError;
  }
  ChartDbRecord scratch = record;
  std::string text = DecodeText(std::string_view(lastRaw_).substr(0, DddLineMaxLength), CodePage::Dos866);
  if (!ParseDddLine(scratch, text)) return ReadBadLine;
  record = scratch;
  return ReadOk;
}

FileResult ReadChartDbEntries(const std::filesystem::path& name, std::vector<ChartDbEntry>& entries,
                              const ChartFileProgress& progress) {
  entries.clear();
  ChartDbKind kind = ChartDbFileKind(name);
  if (kind == ChartDbKind::None)
    return FileResult::Fail("\"" + name.string() + "\" is not a chart file (.QVM, .WDD, .TSJ or .DDD)");
  ChartDbFile file;
  if (!file.Open(name, kind)) return FileResult::Fail(file.OpenError());
  const std::string failed = "Cannot read \"" + name.string() + "\" to its end";
  if (file.RecordCount() == 0) return file.Failed() ? FileResult::Fail(failed) : FileResult::Ok();
  const std::size_t total = file.EntryCount();
  entries.reserve(total);
  while (!file.Eof()) {
    // No more than the file held when it was opened.
    if (entries.size() == total) return FileResult::Fail(failed);
    ChartDbEntry e;
    std::uint8_t result = file.ReadRecord(e.record);
    if (result == ReadIoError) return FileResult::Fail(failed);
    e.ok = result == ReadOk;
    entries.push_back(std::move(e));
    if (progress) progress(entries.size(), total);
  }
  return file.Failed() ? FileResult::Fail(failed) : FileResult::Ok();
}

FileResult WriteChartDbFile(const std::vector<ChartDbRecord>& records, const std::filesystem::path& name,
                            const ChartFileProgress& progress) {
  ChartDbKind kind = ChartDbFileKind(name);
  if (kind == ChartDbKind::None)
    return FileResult::Fail("\"" + name.string() + "\" is not a chart file (.QVM, .WDD, .TSJ or .DDD)");
  // A file that could not be read again is not written.
  if (records.size() > ChartFileMaxEntries)
    return FileResult::Fail("Cannot write \"" + name.string() + "\": " + std::to_string(records.size()) +
                            " charts, more than the " + std::to_string(ChartFileMaxEntries) +
                            " a chart file may hold; nothing was written");
  std::vector<FileEntry> entries;
  entries.reserve(records.size());
  for (const ChartDbRecord& r : records) entries.push_back({true, false, r, {}, "\r\n"});
  std::vector<std::uint8_t> bytes;
  // Everything, ".TSJ" positions included, is made before the file is touched.
  if (FileResult built = BuildFileBytes(kind, entries, {}, name, bytes, progress, 0, entries.size(), entries.size());
      !built)
    return built;
  return AtomicWriteFile(name, bytes);
}

namespace {

// A chart file read whole for a rewrite: its entries in file order (those that do not read as
// charts kept as stored), the bytes of a last incomplete record, and the name it was opened by.
struct FileForRewrite {
  ChartDbKind kind = ChartDbKind::None;
  std::vector<FileEntry> entries;
  std::string tail;
  std::filesystem::path target;
  std::size_t read = 0;  // the entries read; a progress hears of them, then of as many steps of writing
};

// Fails, with `nothing` in its message, unless the whole file reads. `progress` hears of each entry
// read as the first half of the rewrite's steps.
FileResult ReadForRewrite(const std::filesystem::path& name, const std::string& nothing, FileForRewrite& out,
                          const ChartFileProgress& progress) {
  out.kind = ChartDbFileKind(name);
  if (out.kind == ChartDbKind::None)
    return FileResult::Fail("\"" + name.string() + "\" is not a chart file (.QVM, .WDD, .TSJ or .DDD)");
  ChartDbFile file;
  if (!file.Open(name, out.kind)) return FileResult::Fail(file.OpenError() + "; " + nothing);
  const std::string failed = "Cannot read \"" + name.string() + "\" to its end; " + nothing;
  out.read = file.EntryCount();
  out.entries.reserve(out.read);
  while (!file.Eof()) {
    // No more than the file held when it was opened.
    if (out.entries.size() == out.read) return FileResult::Fail(failed);
    FileEntry e;
    std::uint8_t result = file.ReadRecord(e.record);
    if (result == ReadIoError) return FileResult::Fail(failed);
    e.isRecord = result == ReadOk;
    e.stored = true;
    e.raw = file.LastRawEntry();
    e.lineEnd = file.LastLineEnd();
    out.entries.push_back(std::move(e));
    if (progress) progress(out.entries.size(), 2 * out.read);
  }
  if (file.Failed()) return FileResult::Fail(failed);
  // Bytes of a last, incomplete record of a typed file stay behind the records.
  if (TypedRecordSize(out.kind) != 0 && !file.ReadRest(out.tail)) return FileResult::Fail(failed);
  out.target = file.Name();
  return FileResult::Ok();
}

FileResult Rewrite(const FileForRewrite& file, const ChartFileProgress& progress) {
  std::vector<std::uint8_t> bytes;
  // The entries written make the second half of the steps, however many of them are left.
  if (FileResult built = BuildFileBytes(file.kind, file.entries, file.tail, file.target, bytes, progress, file.read,
                                        file.read, 2 * file.read);
      !built)
    return built;
  return AtomicWriteFile(file.target, bytes);
}

}  // namespace

FileResult DeleteChartDbRecords(const std::filesystem::path& name, const std::vector<int>& positions,
                                const ChartFileProgress& progress) {
  FileForRewrite file;
  if (FileResult read = ReadForRewrite(name, "nothing was deleted", file, progress); !read) return read;
  std::vector<bool> drop(file.entries.size(), false);
  for (int pos : positions)
    if (pos >= 0 && static_cast<std::size_t>(pos) < file.entries.size()) drop[static_cast<std::size_t>(pos)] = true;
  std::vector<FileEntry> kept;
  for (std::size_t i = 0; i < file.entries.size(); ++i)
    if (!drop[i]) kept.push_back(std::move(file.entries[i]));
  file.entries = std::move(kept);
  return Rewrite(file, progress);
}

FileResult AppendChartDbRecord(const std::filesystem::path& name, const ChartDbRecord& record,
                               const ChartFileProgress& progress) {
  FileForRewrite file;
  if (FileResult read = ReadForRewrite(name, "nothing was added", file, progress); !read) return read;
  if (file.entries.size() >= ChartFileMaxEntries)
    return FileResult::Fail("\"" + name.string() + "\" holds as many entries as a chart file may hold (" +
                            std::to_string(ChartFileMaxEntries) + "); nothing was added");
  // The charts as the file panel's list holds them once read.
  for (FileEntry& e : file.entries)
    if (e.isRecord) e.record.Loaded = 1;
  FileEntry added{true, false, record, {}, {}};
  if (file.kind == ChartDbKind::Ddd) {
    // The new line ends as the file's lines do; a last line without an end gets one first.
    std::string eol = "\r\n";
    for (const FileEntry& e : file.entries) {
      if (!e.lineEnd.empty()) {
        eol = e.lineEnd;
        break;
      }
    }
    if (!file.entries.empty() && file.entries.back().lineEnd.empty()) file.entries.back().lineEnd = eol;
    added.lineEnd = eol;
  }
  file.entries.push_back(std::move(added));
  return Rewrite(file, progress);
}

// --------------------------------------------------------------- working set ---

void TOperating_BD::RefreshFromCharts(const ChartSlotArray& charts) {
  for (int i = 0; i < 3 && i < Count(); ++i) {
    ChartDbRecord r;
    GetRecord(i, r);
    const ChartRecord& chart = charts[static_cast<std::size_t>(i)];
    MomentToDbRecord(r, chart.Moment);
    r.AstName = Utf8Truncate(chart.AstName, DbNameMaxLength);
    r.Address = chart.Address;
    PutRecord(i, r);
  }
}

void CreateOperatingBase(const ChartSlotArray& charts) {
  OperatingBase = std::make_unique<TOperating_BD>();
  for (int i = 0; i < 3; ++i) OperatingBase->AddRecord(ChartToDbRecord(charts[static_cast<std::size_t>(i)], 0));
}

}  // namespace orva
