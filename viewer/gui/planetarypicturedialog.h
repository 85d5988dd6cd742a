#pragma once
// The planetary picture editor: builds the formula of the formula point (object 34) from objects
// added or taken away, fixed zodiac points and points moving at an even rate.

#include <string>

#include "core/gui/baseforms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace orva {

class THEditMask;

class TDD_Planetary_Picture : public TOrvaFontForm {
  Q_OBJECT
 public:
  explicit TDD_Planetary_Picture(QWidget* parent = nullptr);

  QLabel* Label1;          // the glyph of the formula point
  QLabel* Label2;          // "="
  QLineEdit* Edit1;        // the formula as text
  QPushButton* BitBtn4;    // plus an object
  QPushButton* BitBtn3;    // minus an object
  QComboBox* ComboBox1;    // objects
  QPushButton* BitBtn5;    // clear
  QPushButton* BitBtn6;    // a fixed point
  THEditMask* HEditMask1;  // degrees within the sign
  QComboBox* ComboBox2;    // signs
  QLabel* Label3;
  QPushButton* BitBtn7;    // plus a moving point
  QPushButton* BitBtn8;    // minus a moving point
  THEditMask* HEditMask2;  // degrees per year
  QLabel* Label4;
  QPushButton* BitBtn1;    // OK
  QPushButton* BitBtn2;    // Cancel
  QTimer* Timer1;

  std::string Formula;           // the formula being edited, up to 50 bytes
  TOrvaIntegerList ObjectIndex;  // ComboBox1 entry -> object number

  void FormCreate();
  void Timer1Timer();
  void BitBtn3Click();
  void BitBtn4Click();
  void BitBtn5Click();
  void BitBtn6Click();
  void BitBtn7Click();
  void BitBtn8Click();

 private:
  // Appends to the formula; a formula that would grow past 50 bytes is left as it is, with a beep.
  void Append(const std::string& bytes);
  int SelectedObject() const;
};

// Edits the program-wide formula; true (and the formula replaced) when confirmed.
bool EditPlanetaryPicture(const QFont& font, QWidget* parent = nullptr);

}  // namespace orva
