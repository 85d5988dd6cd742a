#include "viewer/timetexts.h"

#include <cmath>

#include "core/names.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "core/types.h"

namespace orva {

const std::array<std::array<const char*, 13>, 2> MonthShortNames = {{
    {"", "Янв.", "Фев.", "Март.", "Апр.", "Май", "Июнь", "Июль", "Авг.", "Сент.", "Окт.", "Нояб.",
     "Дек."},
    {"", "Jan.", "Febr.", "Mar.", "Apr.", "May", "Jun.", "Jul.", "Aug.", "Sep.", "Oct.", "Nov.",
     "Dec."},
}};

const char* MonthShortName(int row, int month) {
  if (row < 0 || row > 1 || month < 1 || month > 12) return "";
  return MonthShortNames[static_cast<std::size_t>(row)][static_cast<std::size_t>(month)];
}

std::string WeekdayShortName(int day) {
  if (day < 1 || day > 7) return {};
  return std::string(WeekdayShortNames[static_cast<std::size_t>(day)]);
}

namespace {

// Julian Day of 1900 January 0.5 plus half a day: the day number of a moment is the whole part
// of T * 36525 + this value, counted from midnight.
constexpr double DayNumberBase = 2415020.5;

// Moments that the calendar split cannot take: not a number, or so far away that the day
// number no longer fits the integers of a date.
bool IsFormattable(double T) { return std::isfinite(T) && std::fabs(T) < 1.0e5; }

double DayNumberOfDate(int year, int month, int day) {
  return std::round(DateToCenturies(year, month, day, 12.0) * 36525.0 + (DayNumberBase - 0.5));
}

int WeekdayOfDayNumber(double dayNumber) {
  // Day number 2451545 (2000 January 1) was a Saturday.
  double r = std::fmod(dayNumber + 1.0, 7.0);
  if (r < 0) r += 7.0;
  return static_cast<int>(r) + 1;
}

// The pieces of one formatted moment: the date, the clock fields after rounding (a rounded
// value that reaches a full minute, hour or day is carried into the next one) and the day number
// of the date shown.
struct TextMoment {
  int year = 0, month = 0, day = 0;
  int hours = 0, minutes = 0, seconds = 0;
  double dayNumber = 0;
};

// The clock time in whole units (unitsPerHour of them to the hour), rounded halves to even; a
// total that reaches midnight starts the next day from 0.
long RoundedClock(double hour, long unitsPerHour, bool& nextDay) {
  long total = std::lround(std::nearbyint(hour * static_cast<double>(unitsPerHour)));
  if (total >= 24 * unitsPerHour) {
    total -= 24 * unitsPerHour;
    nextDay = true;
  }
  return total;
}

TextMoment SplitMoment(double T, int layout) {
  TextMoment m;
  double hour = 0, packed = 0;
  CenturiesToDate(T, m.year, m.month, m.day, hour, packed);
  // The day number of the date as split (the split may already have carried a moment a hair
  // before midnight into the next day).
  m.dayNumber = DayNumberOfDate(m.year, m.month, m.day);
  bool nextDay = false;
  if (layout == 1 || layout == 3) {
    const long total = RoundedClock(hour, 60, nextDay);
    m.hours = static_cast<int>(total / 60);
    m.minutes = static_cast<int>(total % 60);
  } else if (layout == 0 || layout == 5) {
    const long total = RoundedClock(hour, 3600, nextDay);
    m.hours = static_cast<int>(total / 3600);
    m.minutes = static_cast<int>(total / 60 % 60);
    m.seconds = static_cast<int>(total % 60);
  } else {
    // Minutes truncated; the tiny allowance keeps a moment that is a whole minute up to the
    // representation error of T from showing the minute before.
    long total = static_cast<long>(std::floor(hour * 60.0 + 1e-7));
    if (total > 1439) total = 1439;
    m.hours = static_cast<int>(total / 60);
    m.minutes = static_cast<int>(total % 60);
  }
  if (nextDay) {
    // Noon of the next day splits into the next calendar date.
    m.dayNumber += 1.0;
    double noon = (m.dayNumber - (DayNumberBase - 0.5)) / 36525.0;
    CenturiesToDate(noon, m.year, m.month, m.day, hour, packed);
  }
  return m;
}

bool IsKnownLayout(int layout) {
  return (layout >= 0 && layout <= 5) || layout == 10 || layout == 11 || layout == 101;
}

std::string BuildText(int layout, const TextMoment& m, int dateOrder) {
  const std::string DD = TwoDigitText(m.day), MO = TwoDigitText(m.month);
  const std::string HH = TwoDigitText(m.hours), MI = TwoDigitText(m.minutes),
                    SS = TwoDigitText(m.seconds);
  const std::string Y = std::to_string(m.year);
  const std::string dayMonth = dateOrder == 1 ? MO + "." + DD : DD + "." + MO;
  switch (layout) {
    case 0: return dayMonth + "." + Y + "  " + HH + ":" + MI + ":" + SS;
    case 1: return dayMonth + "." + Y + "  " + HH + ":" + MI;
    case 2: return HH + ":" + MI;
    case 3: return dayMonth + "  " + HH + ":" + MI;
    case 4: return dayMonth + "." + Y;
    case 5: return HH + ":" + MI + ":" + SS;
    case 10: return std::to_string(m.day) + " " + MonthShortName(0, m.month) + " " + Y;
    case 11: return std::string(MonthShortName(0, m.month)) + " " + Y;
    default: return MO + "/" + DD + "/" + Y;  // 101
  }
}

int NormalisedDateOrder(int dateOrder) { return dateOrder == 1 ? 1 : 0; }

}  // namespace

void TwoDigitText(int n, std::string& text) {
  text = std::to_string(n);
  if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
}

std::string TwoDigitText(int n) {
  std::string text;
  TwoDigitText(n, text);
  return text;
}

void FormatDateTimeText(int layout, std::string& text, double T, int dateOrder) {
  if (!IsKnownLayout(layout) || !IsFormattable(T)) return;
  text = BuildText(layout, SplitMoment(T, layout), NormalisedDateOrder(dateOrder));
}

void FormatDateTimeText(int layout, std::string& text, double T) {
  FormatDateTimeText(layout, text, T, CurrentSettings()->DateOrder);
}

void FormatLocalDateTime(int layout, bool withWeekday, std::string& text, double T, double zoneHours,
                         int dateOrder) {
  const double local = T + zoneHours * OneDay / 24.0;
  if (!IsKnownLayout(layout) || !IsFormattable(local)) return;
  const TextMoment m = SplitMoment(local, layout);
  text = BuildText(layout, m, NormalisedDateOrder(dateOrder));
  if (withWeekday) text += " " + WeekdayShortName(WeekdayOfDayNumber(m.dayNumber));
}

void FormatLocalDateTime(int layout, bool withWeekday, std::string& text, double T, double zoneHours) {
  FormatLocalDateTime(layout, withWeekday, text, T, zoneHours, CurrentSettings()->DateOrder);
}

int DayOfWeekAt(double T, double zoneHours) {
  const double local = T + zoneHours * OneDay / 24.0;
  if (!IsFormattable(local)) return 1;
  int year = 0, month = 0, day = 0;
  double hour = 0, packed = 0;
  CenturiesToDate(local, year, month, day, hour, packed);
  return WeekdayOfDayNumber(DayNumberOfDate(year, month, day));
}

void WeekdayNameAt(std::string& text, double T, double zoneHours) {
  text = WeekdayShortName(DayOfWeekAt(T, zoneHours));
}

}  // namespace orva
