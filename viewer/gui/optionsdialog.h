#pragma once
// The options dialog: the house system, the sidereal mode, the topocentric and light-time
// corrections, the true or mean lunar node and the form scale; and its rulership button. A
// confirmed change lasts until the program ends; nothing is written to a file.

#include <cstdint>

#include "core/gui/baseforms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace orva {

class TDD_Options_Mini : public TAjustYForm {
  Q_OBJECT
 public:
  explicit TDD_Options_Mini(QWidget* parent = nullptr);

  QLabel* Label1;
  QComboBox* ComboBox1;  // house systems
  QCheckBox* CheckBox1;  // parallax
  QCheckBox* CheckBox2;  // aberration
  QPushButton* BitBtn4;  // rulership
  QLabel* Label2;
  QComboBox* ComboBox2;  // node
  QLabel* Label5;
  QComboBox* ComboBox3;  // sidereal modes
  QLabel* Label3;        // "Scale fonts to be"
  QSpinBox* SpinEdit1;   // scale percent
  QLabel* Label4;        // "of normal size"
  QPushButton* BitBtn1;  // OK
  QPushButton* BitBtn2;  // Cancel

  void FormCreate();
  void BitBtn4Click();  // the rulership dialog
  void BitBtn3Click();  // the outside ephemeris folders (no control opens it)
};

// The message shown when the scale was changed.
QString RestartAfterScaleMessage();

// Shows the dialog; true when it was confirmed (the settings are then changed).
bool ShowOptionsDialog(const QFont& font, QWidget* parent = nullptr);

}  // namespace orva
