#pragma once
// The aspect table, the aspect-in-orb test, aspect points and signed
// distances, longitude / right ascension helpers, the day-chart test and the
// formula point (object 34) of the planetary picture.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/chartrecord.h"
#include "core/glyphs.h"
#include "core/types.h"

namespace orva {

struct AspectRecord {
  std::string Label;  // up to 10 characters
  double Angle;       // degrees, or one of the codes below
  std::uint8_t Group;
  double Weight;
};

// Angles of 500 and more are codes.
inline constexpr double AspectAntiscion = 1000;
inline constexpr double AspectContraAntiscion = 2000;
inline constexpr double AspectParallel = 3000;
inline constexpr double AspectContraParallel = 4000;

// Records in use (aspects 1..24).
inline constexpr int AspectCount = 24;

// The aspect table, numbered 1..84 (entry 0 is unused and blank).
extern const std::array<AspectRecord, AspectTableSize + 1> AspectTable;

// True when first and second form the aspect within the orb (strictly).
// Angle codes: 1000 antiscion and 2000 contra-antiscion (orb 1 degree
// whatever is given), 3000 parallel and 4000 contra-parallel (the values are
// declinations, the orb is DeclinationOrb). Undefined or non-finite values,
// other codes: false.
bool AspectInOrb(double angle, double orb, double first, double second);
bool AspectInOrb(double angle, double orb, double first, double second, double declinationOrb);

// The point at aspect `aspect` (1..84) from `from` that lies nearer to
// `near`. Undefined for an aspect number outside 1..84.
double AspectPoint(int aspect, double near, double from);

// Signed distance of first from the aspect point of second: plus while the
// point is still ahead of first. Parallels: first - second, first + second.
// Undefined when a value is Undefined or the aspect number is out of range.
double SignedAspectDistance(int aspect, double first, double second);

// Conversions for the fixed obliquity 23.44578375 degrees, and with the true
// obliquity of T.
double RAToLongitudeFixed(double ra);
double LongitudeToRAFixed(double lon);
double LongitudeToRA(double lon, double T);

// Longitude 0..360 of the MC for T at a geographic longitude (east positive).
double MidheavenAt(double T, double geoLongitude);
// The same from the cosine of the true obliquity of T.
double MidheavenAtFromCos(double T, double geoLongitude, double cosObliquity);

// The Sun stands in houses 7..12; undefined cusps count as night.
bool IsDayChart(const ChartRecord& chart);

// Formula bytes.
inline constexpr unsigned char FormulaPlus = 250;
inline constexpr unsigned char FormulaMinus = 251;
inline constexpr unsigned char FormulaMoving = 253;
inline constexpr unsigned char FormulaFixed = 254;

// The program-wide formula of the formula point: a byte string of up to 50
// bytes, by default Sun plus Moon minus Mercury (0, 250, 1, 251, 2). Edited by
// the planetary picture dialog; never saved. Thread-safe.
inline constexpr std::size_t FormulaMaxLength = 50;
std::string DefaultFormulaString();
std::string CurrentFormulaString();
// Stores the formula, cut to 50 bytes.
void SetFormulaString(std::string_view formula);
void ResetFormulaString();

// Longitude 0..360 of the formula point, or Undefined: when an object it
// names is Undefined, when it holds a byte that is neither an object 0..39
// nor a sign or section byte, when a section does not parse as a number or
// when a section is left open.
double EvaluateFormula(std::string_view formula, const ObjectTable& positions, double T);

// The objects 0..39 that the formula names, by object number.
using FormulaObjectSet = std::array<bool, ObjectCount>;
FormulaObjectSet FormulaObjects(std::string_view formula);

// '+' for 250, '-' for 251, else the object's glyph character (UTF-8; empty
// for a byte that is no object).
std::string FormulaGlyph(unsigned char b);

// Display text of a formula (UTF-8, up to 255 characters).
std::string FormulaText(std::string_view formula);

}  // namespace orva
