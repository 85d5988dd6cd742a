#pragma once
// The rulership dialog: for every sign its rulers, exaltations, detriments, falls and main ruler
// (objects 0..9), read from and written to rulership files, with the classical and modern
// presets. OK makes the dialog's tables the program's; files are written at once.

#include <QDialog>

#include "core/settings.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace orva {

class TDD_Rules : public QDialog {
  Q_OBJECT
 public:
  explicit TDD_Rules(QWidget* parent = nullptr);

  QPushButton* BitBtn3;   // Read
  QPushButton* BitBtn4;   // Write
  QPushButton* BitBtn5;   // Save As default
  QPushButton* BitBtn11;  // Classical
  QPushButton* BitBtn12;  // Modern
  QComboBox* ComboBox2;   // signs
  QPushButton* BitBtn6;   // rulership
  QPushButton* BitBtn7;   // exaltation
  QPushButton* BitBtn8;   // detriment
  QPushButton* BitBtn9;   // fall
  QPushButton* BitBtn10;  // main ruler
  QPushButton* BitBtn1;   // OK
  QPushButton* BitBtn2;   // Cancel

  RulershipTableSet Tables;  // the dialog's copy

  // The selected sign 1..12, or 0.
  int SelectedSign() const;

  void FormShow();
  void ShowRuleButtons();
  void BitBtn1Click();   // OK
  void BitBtn3Click();   // read
  void BitBtn4Click();   // write
  void BitBtn5Click();   // save as default
  void EditSet(int column);  // BitBtn6..BitBtn9: 0 rulership, 1 exaltation, 2 detriment, 3 fall
  void BitBtn10Click();  // main ruler
  void BitBtn11Click();  // classical
  void BitBtn12Click();  // modern

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  ElementSet& Column(int column, int sign);
  // The twelve sign glyphs into ComboBox2, the first selected.
  void FillSigns();
  bool shown_ = false;
};

void ShowRulesDialog(const QFont& font, QWidget* parent = nullptr);

}  // namespace orva
