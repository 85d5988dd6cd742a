#pragma once
// What the chart data dialog needs besides its windows: the table of standard time zones, the
// window caption it is given, and the check that an entered date exists in the calendar.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orva {

struct TimeZoneEntry {
  double Value;      // packed hours h.mm, east positive
  const char* Name;  // UTF-8
};

// Row 0 stands for a zone given by the user and is never matched.
inline constexpr int TimeZoneRowCount = 22;
extern const std::array<TimeZoneEntry, TimeZoneRowCount> TimeZoneTable;

// The first row 1..21 whose value equals the zone exactly; 0 when none does.
int TimeZoneRowOf(double zone);

// Every blank replaced by "_".
std::string SpacesToUnderscores(std::string_view text);

// The dialog's window caption for a caller's caption: "Data" for an empty one, and no blanks.
std::string ChartDataCaption(std::string_view caption);

// Which date field a refused date is blamed on.
enum class DateField { None, Year, Month, Day };

struct DateProblem {
  DateField field = DateField::None;
  std::string message;  // UTF-8, names the field
  explicit operator bool() const { return field != DateField::None; }
};

// Whether the date exists in the calendar the charts are computed in (Julian before 1582
// October 15, Gregorian from then on, no year 0): a date that does not is computed as another
// day than the one it shows. No problem for an existing date.
DateProblem CheckChartDate(std::int32_t year, std::int32_t month, std::int32_t day);

}  // namespace orva
