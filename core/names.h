#pragma once
// Display names of objects, signs, house systems, months, weekdays, relations
// and coordinate kinds, and the small helpers that turn signs and element
// sets into text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/chartrecord.h"
#include "core/settings.h"

namespace orva {

// Objects 0..39 (object 19 has no blank after the hyphen; objects 32, 33 and
// 37 end in a blank: these texts are stored in files as they are).
inline constexpr std::array<std::string_view, 40> ObjectNames{
    "Солнце",     "Луна",        "Меркурий",     "Венера",       "Марс",
    "Юпитер",     "Сатурн",      "Уран",         "Нептун",       "Плутон",
    "Хирон",      "Церера",      "Юнона",        "Паллада",      "Веста",
    "Затмение-",  "Затмение+",   "Лунация",      "VUR",          "2-Дом",
    "3- Дом",     "IC",          "5- Дом",       "6- Дом",       "DSC",
    "8- Дом",     "9- Дом",      "MC",           "11- Дом",      "12- Дом",
    "Восх Узел",  "Нисх Узел",   "Белая Луна ",  "Черная Луна ", "Фигура",
    "Тчк Фортуны", "Крест Судьбы", "Прозерпина ", "Ep",          "Vx"};

// Signs 1..12 (entry 0 empty).
inline constexpr std::array<std::string_view, 13> SignNames{
    "",     "Овен", "Телец",    "Близнецы", "Рак",     "Лев",    "Дева",
    "Весы", "Скорпион", "Стрелец", "Козерог", "Водолей", "Рыбы"};

// House systems by code 0..10.
inline constexpr std::array<std::string_view, HouseSystemCount> HouseSystemNames{
    "TOPOCENTR", "PLACIDUS", "REGIMONT", "CAMPANUS",      "KOCH",   "30-VUR",
    "30-MC",     "SOLAR",    "30-EP",    "1 DAY - 12 EP", "MORINUS"};

// Sidereal modes 0..17 (the ayanamsa columns, SiderealMode).
inline constexpr std::array<std::string_view, SiderealModeTableSize> SiderealModeNames{
    "Fagan/Bradley",       "Lahiri",
    "DeLuce",              "Raman",
    "Usha-Shasi",          "Krishnamurti",
    "Djwhal Khul",         "Yukteshwar",
    "JN Bhashin",          "Babylonian Kugler 1",
    "Babylonian Kugler 2", "Babylonian Kugler 3",
    "Babylonian Huber",    "Babylonian (eta Piscium star)",
    "Aldebaran 15 Taurus", "Hipparchos",
    "Sassanian",           "Galactic Center 0-Sagitarius"};

// Months 1..12 (entry 0 empty).
inline constexpr std::array<std::string_view, 13> MonthNames{
    "", "Янв", "Фев", "Март", "Апр", "Май", "Июнь", "Июль", "Авг", "Сент", "Окт", "Нояб", "Дек"};

// Days of the week 1 (Sunday) .. 7 (Saturday) (entry 0 empty).
inline constexpr std::array<std::string_view, 8> WeekdayShortNames{
    "", "Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};

// Relation codes 0..4 of a chart. For another code `name` is left unchanged.
void RelationName(int code, std::string& name);
// Coordinate kinds 0..6; the empty text for another code.
std::string CoordinateKindName(int kind);

// Sign 1..12 of an ecliptic longitude, reduced to [0, 360) first; 0 (no sign)
// for Undefined or a value that is not finite.
std::uint8_t ZodiacSignOf(double longitude);

// Short text of a set: kind 0 objects, 1 aspects (1..aspectCount), 2 signs,
// 3 houses. Glyphs come as symbol-font characters (U+F000 + code), words
// ("PLANETS", "FIRE ZOD", ...) in plain letters; the caller picks the font.
std::string ElementSetText(const ElementSet& set, int kind, const Settings& settings,
                           int aspectCount = DefinedAspectCount);
std::string ElementSetText(const ElementSet& set, int kind);  // current settings

// Address block <-> lines: `lines` gets the further lines (split at carriage
// returns, empty pieces skipped); the first line comes back cut to maxLength.
std::string AddressToStrings(const AddressBlock& address, std::vector<std::string>& lines,
                             std::size_t maxLength);
// Each line and a carriage return are appended to the further text, which is
// cut to 69 characters after every step; the first line is cut to 70.
void StringsToAddress(const std::vector<std::string>& lines, std::string_view firstLine,
                      AddressBlock& address);

}  // namespace orva
