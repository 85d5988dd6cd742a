#pragma once
// The object mask dialog: for every object whether it is used (1), used without aspects (9) or
// not used (0), with boxes for the standard groups, and masks saved under a name in "Maska.msk".

#include <array>
#include <string>

#include <QDialog>
#include <QString>

#include "core/chartrecord.h"
#include "viewer/objectmaskfile.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;

namespace orva {

class TObjStatusButton;

class TTD_OMaska : public QDialog {
  Q_OBJECT
 public:
  explicit TTD_OMaska(QWidget* parent = nullptr);

  std::array<TObjStatusButton*, 40> ObjStatusButton{};  // by object number (Tag 100 + object)
  QCheckBox* CheckBoxPlanets;
  QCheckBox* CheckBoxHouses;
  QCheckBox* CheckBoxParses;
  QCheckBox* CheckBoxNodes;
  QPushButton* ButtonClear;
  QPushButton* BitBtn1;       // planetary picture
  QComboBox* ComboBox1;       // saved masks
  QToolButton* SpeedButton1;  // load
  QToolButton* SpeedButton2;  // save
  QToolButton* SpeedButton3;  // erase
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  MaskStates Mask{};              // the mask being edited
  bool PlanetaryPicture = false;  // the formula editor may be opened
  std::string MaskFile;           // "Maska.msk" in the program folder

  // The group masks of the four boxes, in the order Planets, Houses, Parses, Nodes.
  static const std::array<MaskStates, 4>& GroupMasks();

  void FormShow();
  void OKBtnClick();
  void ApplyGroup(const MaskStates& group, bool on);
  void ButtonClearClick();
  void SpeedButton1Click();  // load
  void SpeedButton2Click();  // save
  void SpeedButton3Click();  // erase
  void BitBtn1Click();       // planetary picture

  void CollectMask();                      // shown rows into Mask
  MaskStates MaskFromRows() const;         // shown rows, 0 for the hidden ones
  void RowsFromMask();
  void RowsFromArray(const MaskStates& states);
  void UpdateGroupBoxes();
  static bool GroupIsOn(const MaskStates& mask, const MaskStates& group);
  void ListSavedMasks();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool shown_ = false;
};

// Edits the mask; OK writes it back (a mask without any house cusp also drops the parts, the East
// Point and the Vertex). `planetaryPicture` allows the formula editor.
void EditObjectMask(ObjectMask& mask, const QFont& font, const QString& caption,
                    bool planetaryPicture, QWidget* parent = nullptr);

}  // namespace orva
