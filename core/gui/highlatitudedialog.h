#pragma once
// The high-latitude house system dialog: above the polar limit the quadrant systems lose
// their meaning, and the user picks one of the systems 5..9 instead.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace orva {

class TDD_AfterPolar : public QDialog {
  Q_OBJECT
 public:
  explicit TDD_AfterPolar(QWidget* parent = nullptr);
  QLabel* Label1;
  QListWidget* ListBox1;
  QPushButton* BitBtn1;  // OK
  QPushButton* BitBtn2;  // Cancel

  void FormShow();  // the Russian captions

 protected:
  void showEvent(QShowEvent* e) override;
};

// Shows the dialog modally with the names of the systems 5..9, "1 DAY - 12 EP" selected.
// Returns the chosen system code (5..9) on OK, -1 on Cancel.  `parent` gives the font.
int ShowAfterPolarDialog(QWidget* parent = nullptr);

// The question the house computation asks (its high-latitude chooser): the dialog over the
// main window; the current system is kept on Cancel, and when asked off the window thread.
int AskHighLatitudeHouseSystem(int currentSystem);

}  // namespace orva
