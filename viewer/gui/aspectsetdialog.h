#pragma once
// The aspect set dialog: ticks the aspects of a technique's aspect set, with boxes that tick or
// untick the standard groups.

#include <array>

#include <QDialog>
#include <QString>

#include "core/settings.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace orva {

class TTD_Aspect : public QDialog {
  Q_OBJECT
 public:
  explicit TTD_Aspect(QWidget* parent = nullptr);

  QListWidget* CheckListBox1;  // item k is aspect k + 1
  QLabel* LabelStandart;
  QCheckBox* CheckBoxMajor;
  QCheckBox* CheckBoxMinor;
  QCheckBox* CheckBoxKvint;
  QCheckBox* CheckBoxKarm;
  QCheckBox* CheckBoxAll;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  ElementSet Aspects;  // the set being edited

  // The members of the four groups.
  static const std::array<ElementSet, 4>& Groups();

  void FormCreate();
  void FormShow();
  void OKBtnClick();
  void IncludeExcludeCheckBox(const ElementSet& group, bool on);
  void CheckBoxAllClick();

  bool ItemTicked(int aspect) const;  // aspect 1..AspectCount
  void SetItemTicked(int aspect, bool on);

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ArrangeColumns();
  bool shown_ = false;
};

// Edits the set in the dialog; true when confirmed. The set comes back in any case, changed only
// by a confirmation.
bool EditAspectSet(const QString& caption, ElementSet& aspects, const QFont& font,
                   QWidget* parent = nullptr);

}  // namespace orva
