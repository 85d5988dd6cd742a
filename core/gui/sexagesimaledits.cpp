// The edits for packed sexagesimal values and bounded whole numbers.
#include "core/gui/sexagesimaledits.h"

#include <QFocusEvent>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/conv.h"
#include "core/gui/platform.h"

namespace orva {

namespace {

// Keeps the shown text and the number it stands for in step, for two kinds of line edit.
// THEditMask::SetValue picks a text the mask can hold and remembers it; on focus loss an untouched
// text is left alone, while a changed one is parsed by CheckText and either becomes the value or
// is replaced by the remembered text. TLongEditMask parses on every focus loss and falls back to
// the number the program set last. A table indexed by type supplies masks and limits, and until
// SetHEditMaskType or SetMaxValue has run, the maximum of 0 rejects any positive entry.
struct TypeInfo {
  const char* mask;   // UTF-8
  int fieldWidth;     // characters of the first field
  double maxValue;
  int limit;          // of the first field
  double startValue;  // what a value the type cannot hold becomes
};

// The enum's number is the row index, so the rows must keep the order of THEditMaskType, and a new
// type needs its row at the same place.
const TypeInfo& Info(THEditMaskType t) {
  static const TypeInfo kInfo[] = {
      {"!99  h 99 m  99 s;1;", 2, 24, 23, 12.0},
      {"!99  h 99 m  99 s ;1;", 2, 12, 11, 0.0},
      {"!99  ° 99 '  99 \" ;1;", 2, 90, 89, 0.0},
      {"!999  ° 99 '  99 \" ;1;", 3, 180, 179, 0.0},
      {"!999  ° 99 '  99 \" ;1;", 3, 360, 359, 0.0},
      {"!####  ° 99 '  99 \" ;1;", 3, 360, 359, 0.0},
      {"!99999  ° 99 '  99 \" ;1;", 5, 10000, 10000, 0.0},
  };
  return kInfo[static_cast<int>(t)];
}

bool IsDegrees(THEditMaskType t) { return t != THEditMaskType::H24 && t != THEditMaskType::H12; }

QString TwoDigits(int v) { return QString::number(v).rightJustified(2, '0'); }

}  // namespace

// Keeps the part before the first semicolon, drops the leading "!" and escapes letters that Qt
// would read as mask codes: "!99  h 99 m  99 s;1;" becomes "00  \h 00 m  00 s; ".
QString QtInputMask(const QString& editMask) {
  QString body = editMask;
  const int semicolon = body.indexOf(';');
  if (semicolon >= 0) body.truncate(semicolon);
  if (body.startsWith('!')) body.remove(0, 1);
  static const QString kReserved = "AaNnXx0DdHhBb><![]{}\\";
  QString out;
  for (QChar c : body) {
    if (c == '9') out += '0';        // an optional digit
    else if (c == '#') out += '#';   // an optional digit or sign
    else if (kReserved.contains(c)) out += QString("\\") + c;
    else out += c;
  }
  // The ending makes a space the character for unfilled positions.
  return out + "; ";
}

// ----------------------------------------------------------- THEditMask ---

THEditMask::THEditMask(QWidget* parent) : QLineEdit(parent) {}

void THEditMask::SetEditMask(const QString& mask) {
  editMask_ = mask;
  setInputMask(QtInputMask(mask));
}

void THEditMask::SetHEditMaskType(THEditMaskType type) {
  type_ = type;
  const TypeInfo& info = Info(type);
  SetEditMask(QString::fromUtf8(info.mask));
  maxValue_ = info.maxValue;
  // Keep the value when this type can hold it; otherwise the type's start value.
  const double low = type == THEditMaskType::LPlusMinus360 ? -info.maxValue : 0.0;
  // Written as a negation so that NaN fails as well. A value of 18 kept from H24 becomes 0 under
  // H12, whose maximum is 12.
  if (!(value_ >= low && value_ <= info.maxValue)) value_ = info.startValue;
  SetValue(value_);
}

void THEditMask::ShowValueText(const QString& text, bool standsForValue) {
  setText(text);
  // Read back because the mask may alter what was set, and ShowsValue compares with text().
  valueText_ = this->text();  // as the mask shows it
  valueShown_ = standsForValue;
}

QString THEditMask::FormatValue(double packed) const {
  std::int32_t d = 0, m = 0, s = 0;
  SexagesimalToDMS(std::fabs(packed), d, m, s);
  // The sign is dropped when all three parts are zero, so a tiny negative value does not show as
  // minus zero.
  const bool negative = packed < 0 && (d != 0 || m != 0 || s != 0);
  const int width = Info(type_).fieldWidth;
  // The minus takes one place of the field: -5.30 with a width of 3 starts with "-05".
  QString first = QString::number(d).rightJustified(negative ? width - 1 : width, '0');
  if (negative) first.prepend('-');
  if (!IsDegrees(type_))
    return first + "  h " + TwoDigits(m) + " m  " + TwoDigits(s) + " s";
  return first + "  " + QChar(0x00B0) + " " + TwoDigits(m) + " '  " + TwoDigits(s) + " \"";
}

QString THEditMask::FallbackText() const { return FormatValue(Info(type_).startValue); }

QString THEditMask::ValueText(double packed, bool& standsForValue) const {
  standsForValue = true;
  double x = 0.0;
  const QString own = FormatValue(packed);
  if (std::isfinite(packed) && CheckText(own.toStdString(), x)) return own;
  // Minutes or seconds of 60 and more: the same value with them carried.
  const QString carried = FormatValue(DecimalToSexagesimal(SexagesimalToDecimal(packed)));
  if (std::isfinite(packed) && CheckText(carried.toStdString(), x)) return carried;
  // Past the limit of the first field (24 h, 90 or 180 degrees) but within what the mask holds.
  const bool signFits = packed >= 0 || type_ == THEditMaskType::LPlusMinus360;
  // The first space marks the end of the first field: 24 hours puts it at position 2, which fits,
  // and 100 hours at 3, which does not.
  const bool fieldFits = own.indexOf(' ') == Info(type_).fieldWidth;
  if (std::isfinite(packed) && signFits && fieldFits) return own;
  standsForValue = false;
  return FallbackText();
}

void THEditMask::SetValue(double packed) {
  value_ = packed;
  bool standsForValue = true;
  const QString text = ValueText(packed, standsForValue);
  ShowValueText(text, standsForValue);
}

void THEditMask::SetMaxValue(double x) {
  if (x != 0) maxValue_ = x;
}

double THEditMask::GetRealValue() const { return SexagesimalToDecimal(value_); }

// A failed check changes nothing, so the value and its remembered text stay available to
// WMKillFocus.
bool THEditMask::Validate() {
  double x = 0.0;
  if (!CheckText(text().toStdString(), x)) return false;
  value_ = x;
  valueText_ = text();
  valueShown_ = true;
  return true;
}

bool THEditMask::CheckText(const std::string& t, double& x) const {
  // These sets hold the separators. Everything but digits and "-" splits words, including both
  // UTF-8 bytes of the degree sign. For minutes and seconds "-" separates too, so they cannot
  // carry a sign.
  CharSet first;
  first.set();
  for (char c = '0'; c <= '9'; ++c) first.reset(static_cast<unsigned char>(c));
  first.reset(static_cast<unsigned char>('-'));
  CharSet rest = first;
  rest.set(static_cast<unsigned char>('-'));
  std::int32_t d = 0, m = 0, s = 0;
  const std::string w1 = ExtractWord(1, t, first);
  if (!StrToLongCheck(w1, d) || !StrToLongCheck(ExtractWord(2, t, rest), m) ||
      !StrToLongCheck(ExtractWord(3, t, rest), s))
    return false;
  if (m > 60 || s > 60) return false;
  const int limit = Info(type_).limit;
  if (type_ == THEditMaskType::LPlusMinus360) {
    if (std::abs(d) > limit) return false;
  } else if (d < 0 || d > limit) {
    return false;
  }
  x = DMSToSexagesimal(std::abs(d), m, s);
  // The sign comes from the text because "-00" parses as plain 0: minus 0 degrees 30 minutes gives
  // -0.30.
  if (!w1.empty() && w1.front() == '-') x = -x;  // also for -0 degrees
  // The first field's limit alone would let 10000 degrees and 1 second through for L10000;
  // comparing the whole packed value stops it.
  return x <= maxValue_;
}

void THEditMask::WMKillFocus() {
  // Every focus loss checks a text other than the value's, also one that the program set.
  if (ShowsValue() || Validate()) return;
  setText(valueText_);
  MessageBeep(1);
}

void THEditMask::focusOutEvent(QFocusEvent* event) {
  // QLineEdit emits editingFinished from its own handler, so the check comes first and listeners
  // meet the settled text and value.
  WMKillFocus();
  QLineEdit::focusOutEvent(event);
}

// -------------------------------------------------------- TLongEditMask ---

TLongEditMask::TLongEditMask(QWidget* parent) : QLineEdit(parent) {}

void TLongEditMask::SetValue(std::int32_t v) {
  value_ = v;
  savedValue_ = v;
  setText(QString::number(v));
}

// L_User leaves the bounds as the setters made them.
void TLongEditMask::SetLongType(TLongType t) {
  longType_ = t;
  if (t == TLongType::L_1_12) {
    minValue_ = 1;
    maxValue_ = 12;
  } else if (t == TLongType::L_1_31) {
    minValue_ = 1;
    maxValue_ = 31;
  }
  // Widened to 64 bits because the magnitude of the lowest 32-bit number does not fit in 32.
  const std::int64_t lo = std::llabs(static_cast<std::int64_t>(minValue_));
  const std::int64_t hi = std::llabs(static_cast<std::int64_t>(maxValue_));
  // Bounds of -100 and 20 allow 4 characters, the length of "-100".
  setMaxLength(static_cast<int>(QString::number(lo > hi ? minValue_ : maxValue_).size()));
}

bool TLongEditMask::Validate() {
  const std::int64_t lo = std::llabs(static_cast<std::int64_t>(minValue_));
  const std::int64_t hi = std::llabs(static_cast<std::int64_t>(maxValue_));
  const int n = static_cast<int>(QString::number(lo > hi ? minValue_ : maxValue_).size());
  const QString mask = QString(std::min(n + 1, 17), '#') + ";1;";
  // The bound setters do not touch the mask, so it is brought up to date here, and only when it
  // differs. Bounds 1 to 12 give "###".
  if (mask != editMask_) {
    // The entry is set again after the mask change, so the check below works on what was typed.
    const QString keep = text();
    editMask_ = mask;
    setInputMask(QtInputMask(mask));
    setText(keep);
  }
  const std::string t = text().toStdString();
  CharSet delims;
  delims.set();
  for (char c = '0'; c <= '9'; ++c) delims.reset(static_cast<unsigned char>(c));
  delims.reset(static_cast<unsigned char>('-'));
  std::int32_t v = 0;
  if (!StrToLongCheck(ExtractWord(1, t, delims), v) || v < minValue_ || v > maxValue_)
    return false;
  // The saved value is deliberately not updated by a typed entry; only SetValue moves it.
  value_ = v;
  return true;
}

void TLongEditMask::WMKillFocus() {
  if (Validate()) return;
  // With bounds 1 to 12, after SetValue(5) and an accepted entry of 8, typing 99 brings back 5,
  // not 8.
  SetValue(savedValue_);
  MessageBeep(1);
}

void TLongEditMask::focusOutEvent(QFocusEvent* event) {
  WMKillFocus();
  QLineEdit::focusOutEvent(event);
}

}  // namespace orva
