#pragma once
// Masked edits for packed sexagesimal values (hours or degrees with minutes
// and seconds) and for bounded whole numbers. Both check their text when they
// lose the focus; an invalid entry brings back the text of the value held
// and beeps.

#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <string>

namespace orva {

enum class THEditMaskType { H24, H12, L90, L180, L360, LPlusMinus360, L10000 };

// The edit-mask text (the window library's mask language) and its Qt input mask.
QString QtInputMask(const QString& editMask);

class THEditMask : public QLineEdit {
  Q_OBJECT
 public:
  explicit THEditMask(QWidget* parent = nullptr);

  THEditMaskType GetHEditMaskType() const { return type_; }
  // Sets the type: its mask and maximum. A value outside the type's range
  // becomes the type's start value (12 h for H24, else 0); the text shown is
  // always the value held.
  void SetHEditMaskType(THEditMaskType type);

  double GetValue() const { return value_; }  // packed D.MMSS
  // Sets the value and shows it. A value whose own text would not pass the
  // check is shown carried into the larger units when that text passes
  // (10 h 75 m as 11 h 15 m), else as it is when the mask can hold it (24 h,
  // 90 degrees); untouched, that text keeps the value whole (ShowsValue).
  // Anything else (no number, more digits than the mask has) shows the
  // type's fallback text, which the next focus loss takes.
  void SetValue(double packed);
  // True while the text is the one that stands for the value held: shown by
  // SetValue, or typed and taken. A focus loss then keeps the value as it is,
  // also one the edit would not take when typed.
  bool ShowsValue() const { return valueShown_ && text() == valueText_; }
  double GetMaxValue() const { return maxValue_; }
  void SetMaxValue(double x);  // 0 is ignored
  double GetRealValue() const;  // decimal

  // Checks the text; when it holds a valid value within the limits, that
  // value becomes Value and the result is true.
  bool Validate();

  // The text of a value in this edit's layout.
  QString FormatValue(double packed) const;
  // The edit mask in use, e.g. "!99  h 99 m  99 s;1;".
  const QString& EditMask() const { return editMask_; }

  // The focus-loss check, on every focus loss: a text other than the value's
  // is checked, and an invalid one is replaced by the text of the value held,
  // with a beep.
  void WMKillFocus();

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void SetEditMask(const QString& mask);
  // The check of Validate on a given text; x gets the value it holds.
  bool CheckText(const std::string& text, double& x) const;
  // The type's text for a value it cannot show (12 h for H24, else zero).
  QString FallbackText() const;
  // The text SetValue shows for a value; standsForValue is false for the
  // fallback text of a value the edit cannot show at all.
  QString ValueText(double packed, bool& standsForValue) const;
  void ShowValueText(const QString& text, bool standsForValue);
  THEditMaskType type_ = THEditMaskType::H24;
  double value_ = 0.0;
  double maxValue_ = 0.0;
  QString editMask_;
  QString valueText_;  // the text shown for the value, or the text taken
  bool valueShown_ = false;
};

enum class TLongType { L_User, L_1_12, L_1_31 };

class TLongEditMask : public QLineEdit {
  Q_OBJECT
 public:
  explicit TLongEditMask(QWidget* parent = nullptr);

  std::int32_t GetValue() const { return value_; }
  // Value and the saved value := v; the text := its decimal text.
  void SetValue(std::int32_t v);
  std::int32_t GetMaxValue() const { return maxValue_; }
  void SetMaxValue(std::int32_t v) { maxValue_ = v; }
  std::int32_t GetMinValue() const { return minValue_; }
  void SetMinValue(std::int32_t v) { minValue_ = v; }
  TLongType GetLongType() const { return longType_; }
  // L_1_12 and L_1_31 set the bounds; then the maximum text length follows
  // the bound of larger magnitude.
  void SetLongType(TLongType t);

  // Sets the mask (one "#" more than the longest bound's text) and checks
  // the text: a whole number within the bounds becomes Value.
  bool Validate();
  const QString& EditMask() const { return editMask_; }

  // The focus-loss check: an invalid text brings back the value last set
  // from the program, with a beep.
  void WMKillFocus();

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::int32_t value_ = 0;
  std::int32_t savedValue_ = 0;
  std::int32_t maxValue_ = 0;
  std::int32_t minValue_ = 0;
  TLongType longType_ = TLongType::L_User;
  QString editMask_;
};

}  // namespace orva
