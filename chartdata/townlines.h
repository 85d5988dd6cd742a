#pragma once
// The town lines of the atlas and their zone histories: a town's name, its latitude and
// longitude words, an optional inline zone word, and a zone history (or a reference to one of the
// section's zone lines) that gives the zone in force on a chart's date.
//
// A town line has up to three fields separated by "@": "Moscow 55N4500 37E3500@TIME" names the
// town, its coordinates (packed D.MMSS, north and east positive) and the zone line "TIME=..." of
// its section. A zone history is "3E00ST,3/31/1981 4E00SZ,...": the first zone code, then dated
// entries (month/day/year and a zone code); an entry holds for the charts of the days after its date.
//
// Letter case: the words are read in ASCII upper case (other characters stay as they are).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace orva {

// The kinds of zone: the two letters that end a zone code, and what they add.
enum ZoneTypeCode : std::int32_t {
  ZoneStandard = 0,     // "ST": as written
  ZoneSummer = 1,       // "SZ": plus one hour
  ZoneWar = 2,          // "AR": plus one hour
  ZoneDoubleSummer = 3,  // "DZ": plus two hours
  ZoneLocalMean = 4,    // "LM": the town's own local mean time (its longitude / 15)
};
inline constexpr std::size_t ZoneTypeCount = 5;
extern const std::array<std::string_view, ZoneTypeCount> ZoneTypeNames;

// What a coordinate word is: one with N or S, one with E or W, or a plain number.
enum class CoordinateKind { Plain, Latitude, Longitude };

// A coordinate word: a plain decimal number taken as a packed value, or degrees, a letter (N, S,
// E or W), then two digits of minutes or four of minutes and seconds: 55N4500 is 55.45, 37W35 is
// -37.35. Minutes and seconds above 59, and degrees above 90 (N, S) or 180 (E, W, plain), are
// refused.
bool ParseCoordinate(std::string_view word, double& value, CoordinateKind& kind);

// An inline zone word: hours, E or W, minutes: 3E00 is 3.00, 5W30 is -5.30 (packed hours).
bool ParseInlineZone(std::string_view word, double& value);

// A zone code: an inline zone word followed by its kind's two letters. The kind adjusts the value
// in decimal hours (0W25SZ is +0.35); "LM" gives the local mean time of `longitude` (packed
// degrees). An unknown kind counts as standard time.
bool ParseZoneSpec(std::string_view code, double longitude, double& value, std::int32_t& type);

struct ZoneHistoryEntry {
  double T = 0.0;  // the entry's date at 12 h (entries 2 and later)
  double Zone = 0.0;  // packed hours, east positive
  std::int32_t Type = ZoneStandard;
};

// Parses every entry of a history; false at the first bad entry or when there is none.
bool ParseZoneHistory(std::string_view text, double longitude, std::vector<ZoneHistoryEntry>& entries);

// The zone of a history on the chart date T: the last entry dated strictly before T, else the
// first entry. Undefined (type unchanged) for a bad history.
double ResolveZoneHistory(std::string_view text, std::int32_t& type, double T, double longitude);

// Field 2 of a town line: a reference (a text containing "TIME" in any case) is looked up in the
// zone lines, as written, and gives the history after "="; an empty text when no line has it. Any
// other text is the history itself.
std::string ResolveZoneReference(std::string_view field2, const std::vector<std::string>& zoneLines);

// The town's name in field 1: the text before the coordinate words (and before an inline zone
// word in front of them), without trailing blanks.
std::string ExtractTownName(std::string_view field1);

struct TownLineInfo {
  std::string Name;
  std::int32_t Type = ZoneStandard;
  double Zone = Undefined;
  double Longitude = Undefined;
  double Latitude = Undefined;
};

// A town line read for the chart date T with the zone lines of its section.
TownLineInfo ParseTownLine(std::string_view line, const std::vector<std::string>& zoneLines,
                           double chartDateT);

// The n-th piece (1-based) of a text cut at every `sep` (empty pieces count; empty when there
// are fewer), and the n-th "@" field of a town line.
std::string TextField(std::string_view text, char sep, int n);
std::string TownLineField(std::string_view line, int n);

}  // namespace orva
