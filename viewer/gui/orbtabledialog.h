#pragma once
// The orb table dialog: a technique's orbs by column ("H=1", "H>1") and coordinate kind, with a
// button that sets every applicable orb to one value. "**" marks an orb that does not apply.

#include <string_view>

#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;

namespace orva {

class THEditMask;
class TScan;

// The first "," becomes "." and the text is read as a number.
bool ParseOrbValue(std::string_view text, double& value);

// An orb as a cell shows it: "**" for -1, else one decimal in four characters and "°".
QString OrbCellText(double orb);

class TSSc_Orb : public QDialog {
  Q_OBJECT
 public:
  explicit TSSc_Orb(QWidget* parent = nullptr);

  QTableWidget* StringGrid1;  // 3 columns, 7 rows; row 0 and column 0 are fixed
  QPushButton* BitBtn3;       // "Set all to..."
  THEditMask* HEditMask1;
  QPushButton* BitBtn1;       // OK
  QPushButton* BitBtn2;       // Cancel

  TScan* Scan = nullptr;

  // The text of a cell (column, row).
  QString Cell(int column, int row) const;
  void SetCell(int column, int row, const QString& text);

  void FormShow();
  void BitBtn3Click();  // set all
  // Checks every cell and writes the orbs; false (with a message, nothing written) when a cell
  // the user changed does not hold an orb.
  bool BitBtn1Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Writes a cell's text and remembers the value behind it: a cell whose text stays as written
  // keeps that value exactly.
  void ShowOrb(int g, int n, double orb);
  QString shownText_[2][6];
  double shownValue_[2][6] = {};
  bool shown_ = false;
};

void EditOrbTable(const QFont& font, TScan& scan, QWidget* parent = nullptr);

}  // namespace orva
