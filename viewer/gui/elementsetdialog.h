#pragma once
// The element set dialog: picks a subset of objects, aspects, signs or houses with an upper
// limit on how many may be picked, quick-select buttons for the standard groups of the kind,
// and "Все" / "Очистка".  One instance is created at start-up and reused.

#include <array>
#include <string>

#include "core/gui/baseforms.h"
#include "core/settings.h"

class QCheckBox;
class QPushButton;
class QWidget;

namespace orva {

class TDD_ObjSet : public TAjustXYForm {
  Q_OBJECT
 public:
  explicit TDD_ObjSet(QWidget* parent = nullptr);

  QWidget* Panel2;             // the check boxes
  QWidget* Panel4;             // the quick-select buttons
  QPushButton* SpeedButton1;
  QPushButton* SpeedButton2;
  QPushButton* SpeedButton3;
  QPushButton* BitBtn1;        // OK
  QPushButton* BitBtn2;        // Cancel
  QPushButton* BitBtn4;        // All
  QPushButton* BitBtn3;        // Clear

  ElementSet Picked;
  ElementSet Offered;
  std::uint8_t Kind = 0;       // 0 objects, 1 aspects, 2 signs, 3 houses
  std::uint8_t Limit = 1;
  std::uint8_t First = 0, Last = 0;
  int ColumnWidth = 0, RowHeight = 0;
  std::array<ElementSet, 3> Presets;
  std::array<QCheckBox*, ElementSet::Size> Boxes{};

  // Handlers.
  void FormShow();
  void FormClose();
  void FormResize() { ArrangeCheckBoxes(); }
  void BitBtn1Click();  // OK
  void BitBtn3Click();  // Clear
  void BitBtn4Click();  // All
  void SpeedButton1Click(int button);  // 0..2, after the button changed its state
  void Test(int element);              // a box was ticked or unticked
  void ArrangeCheckBoxes();

  // The caption of element e's box for the current kind.
  std::string ElementCaption(int e) const;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void done(int r) override;

 private:
  int TickedCount() const;
  void SetTicked(int e, bool on);
  // Ticks the unticked boxes of `among`, in element order, while fewer than the limit are ticked.
  void TickUpToLimit(const ElementSet& among);
  bool shown_ = false;
};

// The instance created at start-up (null before).
extern TDD_ObjSet* ObjSetDialog;

// Shows the dialog modally over the offered elements of the kind (0..3) with the caption and
// the limit; `picked` comes back in any case, changed only by OK.
void ShowSetDialog(ElementSet& picked, const ElementSet& offered, const std::string& caption,
                   int kind, int limit);

}  // namespace orva
