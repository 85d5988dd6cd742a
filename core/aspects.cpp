/*
 * Tests and measures aspects between chart positions, converts between longitude and right
 * ascension, and evaluates the user's formula point. Aspects are addressed by their row number in
 * AspectTable, while AspectInOrb takes the angle or code stored in the row. SignedAspectDistance
 * builds on AspectPoint, which picks the nearer of two possible points. The formula is a byte
 * string shared by the whole program behind a mutex; EvaluateFormula, FormulaObjects and
 * FormulaText each walk the bytes passed to them and do not touch the shared copy.
 */
#include "core/aspects.h"

#include <cmath>
#include <mutex>

#include "core/conv.h"
#include "core/glyphs.h"
#include "core/houses.h"
#include "core/settings.h"
#include "core/spherical.h"
#include "core/timescale.h"

namespace orva {

namespace {

// Shared by both fixed conversions below, so that one undoes the other.
constexpr double FixedObliquity = 23.44578375;

double Mod360(double x) { return ModReal(360, x); }

bool Usable(double v) { return std::isfinite(v) && v != Undefined; }

std::array<AspectRecord, AspectTableSize + 1> BuildAspectTable() {
  std::array<AspectRecord, AspectTableSize + 1> t{};
  t[0] = {"", 0.0, 0, 0.0};
  // The row order is the aspect number. AspectPoint and SignedAspectDistance test 1, 5, 19, 20, 22
  // and 23 by number, so moving a row means changing them too.
  const AspectRecord defined[AspectCount] = {
      {"  0°", 0, 1, 1.0},          {" 60°", 60, 2, 1.0},
      {" 90°", 90, 3, 1.0},         {"120°", 120, 4, 1.0},
      {"180°", 180, 5, 1.0},        {" 30°", 30, 2, 0.3},
      {"150°", 150, 6, 1.0},        {" 45°", 45, 3, 0.3},
      {"135°", 135, 3, 0.5},        {" 72°", 72, 7, 1.0},
      {" 36°", 36, 7, 0.5},         {"144°", 144, 7, 0.5},
      {"108°", 108, 7, 0.3},        {" 51°", 51.428571, 1, 0.1},
      {" 40°", 40, 1, 0.2},         {" 80°", 80, 1, 0.2},
      {" 20°", 20, 1, 0.1},         {"100°", 100, 1, 0.2},
      {"Антис", 1000, 1, 0.2},      {"КонтрАнтис", 2000, 1, 0.2},
      {" 18°", 18, 7, 0.3},         {"Параллель", 3000, 1, 0.2},
      {"КонтрПарал", 4000, 1, 0.2}, {"22.5°", 22.5, 3, 0.3},
  };
  for (int i = 0; i < AspectCount; ++i) t[i + 1] = defined[i];
  // Spare rows carry angle 0, so AspectPoint returns the starting point itself for them.
  for (int i = AspectCount + 1; i <= AspectTableSize; ++i) t[i] = {"  °", 0.0, 1, 1.0};
  return t;
}

std::mutex FormulaMutex;
// Hands out a reference to the shared string, so callers must hold FormulaMutex for as long as
// they use it. The local static is built on first use, whatever the start-up order of other files.
std::string& FormulaStorage() {
  static std::string formula = DefaultFormulaString();
  return formula;
}

}  // namespace

std::string DefaultFormulaString() {
  // Built from single characters because the first byte is zero, which would end a C string at
  // once.
  return std::string{'\x00', static_cast<char>(FormulaPlus), '\x01', static_cast<char>(FormulaMinus),
                     '\x02'};
}

std::string CurrentFormulaString() {
  std::lock_guard<std::mutex> lock(FormulaMutex);
  return FormulaStorage();
}

void SetFormulaString(std::string_view formula) {
  std::lock_guard<std::mutex> lock(FormulaMutex);
  // The cut goes by bytes and may fall inside a section; EvaluateFormula then finds the section
  // open and gives Undefined.
  FormulaStorage() = std::string(formula.substr(0, FormulaMaxLength));
}

// Takes no lock itself: SetFormulaString does, and a std::mutex must not be locked twice by one
// thread.
void ResetFormulaString() { SetFormulaString(DefaultFormulaString()); }

const std::array<AspectRecord, AspectTableSize + 1> AspectTable = BuildAspectTable();

bool AspectInOrb(double angle, double orb, double first, double second) {
  return AspectInOrb(angle, orb, first, second, CurrentSettings()->DeclinationOrb);
}

bool AspectInOrb(double angle, double orb, double first, double second, double declinationOrb) {
  if (!Usable(first) || !Usable(second) || !std::isfinite(angle) || !std::isfinite(orb))
    return false;
  if (angle < 500.0) {
    // The aspect may lie on either side, so the separation is compared with the angle and with 360
    // minus the angle. For 358 and 3 at angle 0, d is 355, a is 355 and b is 5, so an orb of 6
    // matches and an orb of 5 does not.
    const double d = Mod360(first - second);
    const double a = std::abs(d - angle);
    const double b = std::abs(d - 360.0 + angle);
    return std::min(a, b) < orb;
  }
  // Mirrors the first point and tests for a conjunction with the second: 80 mirrors to 100. The
  // contra case below mirrors 10 to 350.
  if (angle == AspectAntiscion) return AspectInOrb(0, 1, Mod360(180.0 - first), second, declinationOrb);
  if (angle == AspectContraAntiscion) return AspectInOrb(0, 1, Mod360(-first), second, declinationOrb);
  if (angle == AspectParallel) return std::abs(first - second) < declinationOrb;
  if (angle == AspectContraParallel) return std::abs(first + second) < declinationOrb;
  return false;
}

double AspectPoint(int aspect, double near, double from) {
  if (aspect < 1 || aspect > AspectTableSize) return Undefined;
  switch (aspect) {
    case 1: return from;
    case 5: return Mod360(from + 180.0);
    case 19: return Mod360(180.0 - from);
    case 20: return Mod360(-from);
    default: break;
  }
  const double a = AspectTable[aspect].Angle;
  const double plus = Mod360(from + a);
  const double minus = Mod360(from - a);
  // From 10 at 90 degrees the candidates are 100 and 280; a near value of 95 picks 100. On a tie
  // the minus side wins.
  return AngleDistance(minus - near) > AngleDistance(plus - near) ? plus : minus;
}

double SignedAspectDistance(int aspect, double first, double second) {
  if (aspect < 1 || aspect > AspectTableSize || !Usable(first) || !Usable(second)) return Undefined;
  // Parallels compare declinations, which have no point on the circle, so they must return before
  // AspectPoint is called.
  if (aspect == 22) return first - second;
  if (aspect == 23) return first + second;
  // The point is built from second and chosen for its nearness to first. With first 95, second 10
  // and aspect 3 it is 100, and the result is plus 5.
  const double p = AspectPoint(aspect, first, second);
  const double m = AngleDistance(first - p);
  return IsAheadOf(p, first) ? m : -m;
}

double RAToLongitudeFixed(double ra) {
  return DirectionAngle(CosDeg(ra) * CosDeg(FixedObliquity), SinDeg(ra));
}

double LongitudeToRAFixed(double lon) { return EclipticPointRA(lon, FixedObliquity); }

double LongitudeToRA(double lon, double T) { return EclipticPointRA(lon, TrueObliquity(T)); }

double MidheavenAt(double T, double geoLongitude) {
  return MidheavenAtFromCos(T, geoLongitude, CosDeg(TrueObliquity(T)));
}

double MidheavenAtFromCos(double T, double geoLongitude, double cosObliquity) {
  // Sidereal time is in hours; 15 degrees to the hour gives the right ascension on the meridian.
  // The next line projects it onto the ecliptic as RAToLongitudeFixed does, so cosObliquity must
  // belong to the same T.
  const double ramc = 15.0 * LocalSiderealTime(T, geoLongitude);
  return DirectionAngle(CosDeg(ramc) * cosObliquity, SinDeg(ramc));
}

bool IsDayChart(const ChartRecord& chart) {
  // Object 0 is the Sun, and houses 7 to 12 are the ones above the horizon.
  const std::uint8_t h = HouseOfLongitude(chart, chart.GeoLong[0]);
  return h >= 7 && h <= 12;
}

double EvaluateFormula(std::string_view formula, const ObjectTable& positions, double T) {
  double result = 0.0;
  // A sign holds until the next sign byte, so two objects in a row after a minus are both
  // subtracted. With Sun 10, Moon 50 and Mercury 20 the default formula gives 40.
  double sign = 1.0;
  bool fixedOpen = false;
  bool movingOpen = false;
  std::string fixedText;
  std::string movingText;
  for (const char ch : formula) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b == FormulaPlus) {
      sign = 1.0;
    } else if (b == FormulaMinus) {
      sign = -1.0;
    } else if (b == FormulaFixed) {
      fixedOpen = !fixedOpen;
      if (!fixedOpen) {
        double v = 0.0;
        if (!StrToDoubleCheck(fixedText, v) || !std::isfinite(v)) return Undefined;
        result += sign * SexagesimalToDecimal(v);
        fixedText.clear();
      }
    } else if (b == FormulaMoving) {
      movingOpen = !movingOpen;
      if (!movingOpen) {
        // A rate that does not read as a number adds nothing.
        double v = 0.0;
        if (StrToDoubleCheck(movingText, v) && std::isfinite(v)) {
          const double r = SexagesimalToDecimal(v);
          // The rate is in degrees per tropical year, counted from the start of 2000: a decimal
          // rate of 0.5 adds 5 degrees after ten years and takes away 5 ten years before.
          result += r * sign * (T - DateToCenturies(2000, 1, 1, 0.0)) / (TropicalYear * OneDay);
        }
        movingText.clear();
      }
    } else if (fixedOpen || movingOpen) {
      if (fixedOpen) fixedText.push_back(ch);
      if (movingOpen) movingText.push_back(ch);
    } else {
      // Outside sections only objects 0..39 belong to the format.
      if (b >= ObjectCount) return Undefined;
      const double p = positions[b];
      if (!Usable(p)) return Undefined;
      result += sign * p;
    }
  }
  if (fixedOpen || movingOpen || !std::isfinite(result)) return Undefined;
  return Mod360(result);
}

FormulaObjectSet FormulaObjects(std::string_view formula) {
  FormulaObjectSet set{};
  bool section = false;
  for (const char ch : formula) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b == FormulaMoving || b == FormulaFixed) {
      section = !section;
    } else if (!section && b < ObjectCount) {
      set[b] = true;
    }
  }
  return set;
}

std::string FormulaGlyph(unsigned char b) {
  if (b == FormulaPlus) return "+";
  if (b == FormulaMinus) return "-";
  if (b >= ObjectCount) return "";
  return GlyphChar(CurrentSettings()->ObjectGlyphs[b]);
}

std::string FormulaText(std::string_view formula) {
  std::string text;
  bool section = false;
  for (const char ch : formula) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b == FormulaMoving || b == FormulaFixed) {
      section = !section;
      // The word follows the number once its section closes: the bytes 253, "1.5", 253 show as
      // "1.5 PERIOD".
      if (!section && b == FormulaMoving) text += " PERIOD";
    } else if (!section) {
      text += FormulaGlyph(b);
    } else if (b == FormulaPlus) {
      text += '+';
    } else if (b == FormulaMinus) {
      text += '-';
    } else {
      // Encoded as a code point, since a raw byte of 128 or more would break the UTF-8 text.
      AppendUtf8(text, static_cast<char32_t>(b));
    }
  }
  return Utf8Truncate(text, 255);
}

}  // namespace orva
