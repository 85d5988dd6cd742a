#pragma once
// The technique list dialog: one row per technique with its use box and options, and the buttons
// that open its object mask, aspect set and orb table. The sub-dialogs write into the technique
// as soon as they are confirmed; the list's own OK writes the use flags and the options, so its
// Cancel undoes nothing a sub-dialog confirmed.

#include <cstdint>
#include <vector>

#include "core/gui/baseforms.h"

class QKeyEvent;
class QPushButton;
class QScrollArea;

namespace orva {

class TRaswStatus;
class TScan;
class TScanList;

class TScDlg : public TAjustYForm {
  Q_OBJECT
 public:
  explicit TScDlg(QWidget* parent = nullptr);

  QScrollArea* ScrollBox1;
  QWidget* Panel3;          // the rows sit on it
  QWidget* Panel1;          // bottom
  QPushButton* BitBtn1;     // OK
  QPushButton* BitBtn2;     // Cancel

  TScanList* Scans = nullptr;
  // Which parts of each row are shown: 0 everything, 1 no extra options, 2 only the buttons,
  // 3 only the Objects button.
  std::uint8_t Mode = 0;
  const TScan* Current = nullptr;  // its row is marked
  std::vector<TRaswStatus*> Rows;

  void FormShow();
  void ObjBtnClick(TRaswStatus* row);
  void AspBtnClick(TRaswStatus* row);
  void OrbBtnClick(TRaswStatus* row);
  void BitBtn1Click();  // OK
  void FormKeyPress(QKeyEvent* e);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TScan* ScanOf(const TRaswStatus* row) const;
};

// Shows the list dialog on the techniques with the font, the mode (0..3) and the marked technique
// (or none).
void EditScanList(const QFont& font, TScanList& scans, int mode, const TScan* current,
                  QWidget* parent = nullptr);

}  // namespace orva
