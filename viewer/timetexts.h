#pragma once
// Date and time texts of the viewer: one formatter with numbered layouts, its local-time
// wrapper with the weekday name, and the short month names.

#include <array>
#include <string>

namespace orva {

// Short month names by row (0 Russian, used by the formatter; 1 English, used by the time
// axis caption) and month 1..12; index 0 of each row is empty.
extern const std::array<std::array<const char*, 13>, 2> MonthShortNames;
// MonthShortNames[row][month], or the empty text for a row or month outside the table.
const char* MonthShortName(int row, int month);
// WeekdayShortNames[day] for day 1 (Sunday) .. 7, the empty text for any other day.
std::string WeekdayShortName(int day);

// Decimal text of n padded on the left with "0" to two characters; longer texts stay whole.
void TwoDigitText(int n, std::string& text);
std::string TwoDigitText(int n);

// The calendar date and clock time of T (Julian centuries, already shifted to the wanted clock)
// in the given layout (0..5, 10, 11, 101). The order of day and month follows the setting
// DateOrder; a layout number that is not known leaves the text as it was.
void FormatDateTimeText(int layout, std::string& text, double T);
// The same with an explicit day/month order (0 day first, 1 month first; other values read as 0).
void FormatDateTimeText(int layout, std::string& text, double T, int dateOrder);

// FormatDateTimeText of the local moment T + zone; with withWeekday the text is followed by a
// blank and the short weekday name of the same local date.
void FormatLocalDateTime(int layout, bool withWeekday, std::string& text, double T, double zoneHours);
void FormatLocalDateTime(int layout, bool withWeekday, std::string& text, double T, double zoneHours,
                         int dateOrder);

// Day of the week 1 (Sunday) .. 7 (Saturday) of the local date of T + zone, from the Julian Day.
int DayOfWeekAt(double T, double zoneHours);
// WeekdayShortNames[DayOfWeekAt(T, zoneHours)].
void WeekdayNameAt(std::string& text, double T, double zoneHours);

}  // namespace orva
