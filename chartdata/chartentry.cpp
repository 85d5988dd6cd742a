// The time-zone table, the dialog caption and the date check of the chart data entry.
#include "chartdata/chartentry.h"

#include "core/conv.h"
#include "core/timescale.h"

namespace orva {

// Row order counts, since a lookup takes the first match: -5 stands in two rows and gives "EST",
// not "CDT or CWT". The values are packed, so 9.3 is 9 h 30 min.
const std::array<TimeZoneEntry, TimeZoneRowCount> TimeZoneTable = {{
    {100, "Определенное Пользователем"},
    {10, "GST or AEST"},
    {9, "JST"},
    {9.3, "ACST"},
    {8, "AWST or CCT"},
    {7.3, "JT"},
    {7, "SSUT"},
    {5.3, "IST"},
    {0, "Среднее Гринвичское"},
    {1, "Центральное Европейское"},
    {2, "Восточное Европейское"},
    {3, "Зимнее Московское"},
    {4, "Летнее Московское"},
    {-3.3, "NST or ADT"},
    {-4, "EDT or EWT"},
    {-5, "EST"},
    {-5, "CDT or CWT"},
    {-6, "CST or MDT or MWT"},
    {-7, "MST or PDT or PWT"},
    {-8, "PST"},
    {-10, "AHST"},
    {-10.3, "HST"},
}};

int TimeZoneRowOf(double zone) {
  // Starts at 1 to pass over the user row. The exact comparison suits a zone written as in the
  // table, such as 9.3; a value that arithmetic left slightly off ends as 0.
  for (int row = 1; row < TimeZoneRowCount; ++row)
    if (TimeZoneTable[static_cast<std::size_t>(row)].Value == zone) return row;
  return 0;
}

std::string SpacesToUnderscores(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == ' ') c = '_';
  return out;
}

std::string ChartDataCaption(std::string_view caption) {
  return SpacesToUnderscores(caption.empty() ? std::string_view("Data") : caption);
}

// Range checks run first, then the date is converted to centuries and back. 31.4.2001 passes the
// ranges but comes back as another date, so the day is blamed.
DateProblem CheckChartDate(std::int32_t year, std::int32_t month, std::int32_t day) {
  const std::string date = LongToStr(day) + "." + LongToStr(month) + "." + LongToStr(year);
  if (year == 0)
    return {DateField::Year, "Поле «Год»: года 0 нет, за 1 годом до н. э. (-1) следует 1 год н. э."};
  if (month < 1 || month > 12) return {DateField::Month, "Поле «Месяц»: месяц от 1 до 12"};
  if (day < 1 || day > 31) return {DateField::Day, "Поле «День»: день от 1 до 31"};
  // The calendar date of the day's noon must be the date entered.
  std::int32_t y = 0, m = 0, d = 0;
  double hour = 0.0, packed = 0.0;
  // Noon is half a day from either midnight, so small rounding can't shift the result to a
  // neighbouring date.
  CenturiesToDate(DateToCenturies(year, month, day, 12.0), y, m, d, hour, packed);
  if (y == year && m == month && d == day) return {};
  // Here only days 5 to 14 fail the round trip, hence the message about the calendar gap.
  if (year == 1582 && month == 10)
    return {DateField::Day, "Поле «День»: даты " + date +
                                " нет, за 4 октября 1582 года (по юлианскому календарю) следует 15 октября "
                                "(по григорианскому)"};
  return {DateField::Day, "Поле «День»: даты " + date + " нет, в этом месяце нет дня " + LongToStr(day)};
}

}  // namespace orva
