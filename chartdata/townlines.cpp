// The town lines of the atlas and their zone histories.
#include "chartdata/townlines.h"

#include <algorithm>
#include <cmath>

#include "core/conv.h"
#include "core/timescale.h"

namespace orva {

// Indexed by ZoneTypeCode, so the order must follow the values of that enum.
const std::array<std::string_view, ZoneTypeCount> ZoneTypeNames = {
    "Стандартное", "Летнее", "War", "Двойное Летнее", "Местное"};

namespace {

const CharSet& Blanks() {
  static const CharSet set = MakeCharSet(" ");
  return set;
}

// The characters 0..32, which separate the words of a town's first field.
const CharSet& Spaces() {
  static const CharSet set = [] {
    CharSet s;
    for (int c = 0; c <= 32; ++c) s.set(static_cast<std::size_t>(c));
    return s;
  }();
  return set;
}

// An empty text is refused too, so a coordinate such as "N4500" without degrees fails here.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Does no checking of its own: the text must have passed AllDigits and be short enough not to
// overflow an int. ParseCoordinate passes at most three digits.
int Digits(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::string TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// A packed value as whole seconds (signed), and back.
std::int64_t PackedToSeconds(double packed) {
  std::int32_t d = 0, m = 0, s = 0;
  SexagesimalToDMS(packed, d, m, s);
  // The size is built from the absolute degrees and the sign is taken from packed itself, because
  // a value such as -0.25 has zero whole degrees and would lose its sign there.
  const std::int64_t t = static_cast<std::int64_t>(std::abs(d)) * 3600 + m * 60 + s;
  return packed < 0 ? -t : t;
}

double SecondsToPacked(std::int64_t t) {
  // Splitting the absolute value keeps the divisions and remainders non-negative; the sign goes
  // back on at the end. 2100 seconds become 0 h 35 min 0 s, packed as 0.35.
  const std::int64_t a = t < 0 ? -t : t;
  const double v = DMSToSexagesimal(static_cast<std::int32_t>(a / 3600), static_cast<std::int32_t>(a / 60 % 60),
                                    static_cast<std::int32_t>(a % 60));
  return t < 0 ? -v : v;
}

}  // namespace

// Skips n - 1 separators, then takes the text up to the next one or the end. For "3/31/1981" with
// n = 2, start is 2 and end is 4, which gives "31".
std::string TextField(std::string_view text, char sep, int n) {
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    const std::size_t p = text.find(sep, start);
    if (p == std::string_view::npos) return {};
    start = p + 1;
  }
  const std::size_t end = text.find(sep, start);
  return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string TownLineField(std::string_view line, int n) { return TextField(line, '@', n); }

// value and kind are written only on success. The first of the four letters decides the form, so
// "1E20" is read as 1 degree 20 minutes east, not as a number with an exponent.
bool ParseCoordinate(std::string_view word, double& value, CoordinateKind& kind) {
  const std::string u = UpperCaseAscii(word);
  const std::size_t p = u.find_first_of("NSEW");
  if (p == std::string::npos) {
    double v = 0.0;
    if (!StrToDoubleCheck(u, v) || !std::isfinite(v) || std::fabs(v) > 180.0) return false;
    std::int32_t d = 0, m = 0, s = 0;
    SexagesimalToDMS(v, d, m, s);
    // A plain number is a packed value as well, so its digits after the point must be valid
    // minutes and seconds.
    if (m > 59 || s > 59) return false;
    value = v;
    kind = CoordinateKind::Plain;
    return true;
  }
  const std::string_view degrees = std::string_view(u).substr(0, p);
  const std::string_view rest = std::string_view(u).substr(p + 1);
  if (!AllDigits(degrees) || degrees.size() > 3 || !AllDigits(rest) || (rest.size() != 2 && rest.size() != 4))
    return false;
  const int d = Digits(degrees);
  const int m = Digits(rest.substr(0, 2));
  const int s = rest.size() == 4 ? Digits(rest.substr(2, 2)) : 0;
  const char letter = u[p];
  const bool latitude = letter == 'N' || letter == 'S';
  const int limit = latitude ? 90 : 180;
  // Comparing whole seconds applies the limit exactly: 90N0000 is 324000 seconds and passes,
  // 90N0001 is one more and is refused.
  if (m > 59 || s > 59 || d * 3600 + m * 60 + s > limit * 3600) return false;
  const double v = DMSToSexagesimal(d, m, s);
  value = (letter == 'S' || letter == 'W') ? -v : v;
  kind = latitude ? CoordinateKind::Latitude : CoordinateKind::Longitude;
  return true;
}

bool ParseInlineZone(std::string_view word, double& value) {
  const std::string u = UpperCaseAscii(word);
  const std::size_t p = u.find_first_of("EW");
  if (p == std::string::npos) return false;
  std::int32_t hours = 0, minutes = 0;
  if (!StrToLongCheck(std::string_view(u).substr(0, p), hours) ||
      !StrToLongCheck(std::string_view(u).substr(p + 1), minutes))
    return false;
  // The minutes become the two digits after the point, not a fraction of an hour: 5W30 gives 5 +
  // 0.30, then -5.30.
  const double v = hours + minutes / 100.0;
  value = u[p] == 'W' ? -v : v;
  return true;
}

// The last two characters are cut off as the kind and the rest must be an inline zone word. value
// and type stay untouched when the code is refused.
bool ParseZoneSpec(std::string_view code, double longitude, double& value, std::int32_t& type) {
  const std::string u = UpperCaseAscii(code);
  if (u.size() <= 2) return false;
  const std::string_view letters = std::string_view(u).substr(u.size() - 2);
  double v = 0.0;
  if (!ParseInlineZone(std::string_view(u).substr(0, u.size() - 2), v)) return false;
  // The summer kinds add their hours to the time itself, in whole seconds, not to the packed
  // digits: 0W25 is 25 minutes west, and an hour later it is 35 minutes east.
  auto plusHours = [](double packed, int hours) {
    return SecondsToPacked(PackedToSeconds(packed) + hours * 3600);
  };
  if (letters == "SZ") {
    type = ZoneSummer;
    v = plusHours(v, 1);
  } else if (letters == "AR") {
    type = ZoneWar;
    v = plusHours(v, 1);
  } else if (letters == "DZ") {
    type = ZoneDoubleSummer;
    v = plusHours(v, 2);
  } else if (letters == "LM") {
    // Local mean time is derived from the longitude alone, so it cannot be given without one. The
    // hours written in the code must still parse but are then dropped. For longitude 37.35, 135300
    // seconds of arc / 15 are 9020 seconds, or 2 h 30 min 20 s, packed as 2.3020.
    if (IsUndefined(longitude) || !std::isfinite(longitude)) return false;
    type = ZoneLocalMean;
    // 15 seconds of arc make a second of time.
    v = SecondsToPacked(static_cast<std::int64_t>(std::llround(PackedToSeconds(longitude) / 15.0)));
  } else {
    type = ZoneStandard;
  }
  value = v;
  return true;
}

// On failure entries may keep the ones parsed before the bad one, so the caller must not use them.
bool ParseZoneHistory(std::string_view text, double longitude, std::vector<ZoneHistoryEntry>& entries) {
  entries.clear();
  // Entries are the non-empty pieces between commas; a history may be long, so it is cut once.
  std::size_t start = 0;
  // After the last piece start becomes size + 1, which ends the loop. Empty pieces, as after a
  // trailing comma, are skipped.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view entry = text.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    ZoneHistoryEntry e;
    // The first entry has no date, so its T stays 0 and all its blanks may be removed. In later
    // entries a blank separates the date from the code, so those are split into words.
    if (entries.empty()) {
      if (!ParseZoneSpec(DeleteChars(entry, Blanks()), longitude, e.Zone, e.Type)) return false;
    } else {
      if (WordCount(entry, Blanks()) < 2) return false;
      const std::string date = ExtractWord(1, entry, Blanks());
      std::int32_t month = 0, day = 0, year = 0;
      if (std::count(date.begin(), date.end(), '/') != 2 || !StrToLongCheck(TextField(date, '/', 1), month) ||
          !StrToLongCheck(TextField(date, '/', 2), day) || !StrToLongCheck(TextField(date, '/', 3), year) ||
          month < 1 || month > 12 || day < 1 || day > 31)
        return false;
      if (!ParseZoneSpec(ExtractWord(2, entry, Blanks()), longitude, e.Zone, e.Type)) return false;
      e.T = DateToCenturies(year, month, day, 12.0);
    }
    entries.push_back(e);
  }
  return !entries.empty();
}

double ResolveZoneHistory(std::string_view text, std::int32_t& type, double T, double longitude) {
  std::vector<ZoneHistoryEntry> entries;
  if (!ParseZoneHistory(text, longitude, entries)) return Undefined;
  const ZoneHistoryEntry* chosen = &entries.front();
  // Runs from the end, so of the entries dated before T the one listed last wins. Index 0 is left
  // as the fallback. The count is at least 1 because ParseZoneHistory fails on an empty list;
  // otherwise size() - 1 would wrap. With "3E00ST,3/31/1981 4E00SZ", a chart of 2 April 1981 gets
  // 5.00 and summer type, and one of 1980 gets 3.00.
  for (std::size_t i = entries.size() - 1; i >= 1; --i) {
    if (entries[i].T < T) {
      chosen = &entries[i];
      break;
    }
  }
  type = chosen->Type;
  return chosen->Zone;
}

std::string ResolveZoneReference(std::string_view field2, const std::vector<std::string>& zoneLines) {
  const std::string ref = DeleteChars(field2, Blanks());
  if (UpperCaseAscii(ref).find("TIME") == std::string::npos) return std::string(field2);
  // The "=" closes the name, so a reference "TIME1" does not match a line that begins "TIME12=".
  const std::string key = ref + "=";
  for (const std::string& line : zoneLines) {
    if (line.find(key) != std::string::npos) return TextField(line, '=', 2);
  }
  return {};
}

// Counts words from the end, because a town's name may itself have several. In "New York 40N4300
// 74W0000" the cut falls at word 3. With fewer than three words there is no room for a name and
// two coordinates, so the whole text is the name.
std::string ExtractTownName(std::string_view field1) {
  const int n = WordCount(field1, Blanks());
  if (n < 3) return TrimRight(field1);
  int cut = WordPosition(n - 1, field1, Blanks());
  // An inline zone word before the coordinates is not part of the name.
  double zone = 0.0;
  if (n >= 4 && ParseInlineZone(ExtractWord(n - 2, field1, Blanks()), zone))
    cut = WordPosition(n - 2, field1, Blanks());
  // WordPosition counts from 1, so cut - 1 is the length of the text before that word.
  return TrimRight(field1.substr(0, static_cast<std::size_t>(cut - 1)));
}

// Fields that cannot be read keep their defaults: a line with too few words gives just the name,
// with Undefined coordinates and zone.
TownLineInfo ParseTownLine(std::string_view line, const std::vector<std::string>& zoneLines,
                           double chartDateT) {
  TownLineInfo info;
  std::string f1 = Utf8Truncate(TownLineField(line, 1), 100);
  info.Name = ExtractTownName(f1);
  for (int i = 0; i < 12 && f1.size() >= 5 && f1.back() == ' '; ++i) f1.pop_back();
  const int n = WordCount(f1, Spaces());
  if (n < 3) return info;

  double latitude = 0.0, longitude = 0.0;
  CoordinateKind latKind{}, lonKind{};
  // Both coordinates are stored or neither. Plain numbers fit either place, but a word lettered
  // for the other axis is refused. The limit of 90 is checked here because a plain number may
  // reach 180.
  if (ParseCoordinate(ExtractWord(n - 1, f1, Spaces()), latitude, latKind) &&
      ParseCoordinate(ExtractWord(n, f1, Spaces()), longitude, lonKind) &&
      latKind != CoordinateKind::Longitude && lonKind != CoordinateKind::Latitude &&
      std::fabs(latitude) <= 90.0) {
    info.Latitude = latitude;
    info.Longitude = longitude;
  }
  double zone = 0.0;
  if (ParseInlineZone(ExtractWord(n - 2, f1, Blanks()), zone)) info.Zone = zone;

  const std::string history = ResolveZoneReference(TownLineField(line, 2), zoneLines);
  // A history takes precedence over the inline zone, even when it is bad and gives Undefined. The
  // inline zone stays only when the history is empty or the longitude is unknown.
  if (!history.empty() && !IsUndefined(info.Longitude))
    info.Zone = ResolveZoneHistory(history, info.Type, chartDateT, info.Longitude);
  return info;
}

}  // namespace orva
