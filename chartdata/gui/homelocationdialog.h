#pragma once
// The home-location dialog: edits the computer's zone, latitude, longitude and place.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orva {

class THEditMask;

class TD_Computer_Location : public QDialog {
  Q_OBJECT
 public:
  explicit TD_Computer_Location(QWidget* parent = nullptr);

  QLabel* LabelLat;
  THEditMask* LatEdit;
  QRadioButton* RadioN;
  QRadioButton* RadioS;
  QPushButton* BitBtn3;  // into the atlas
  QLabel* LabelLong;
  THEditMask* LongEdit;
  QRadioButton* RadioE;
  QRadioButton* RadioW;
  QLabel* Label2;
  QLineEdit* PlaceEdit;
  QLabel* Label1;
  THEditMask* GreenEdit;
  QRadioButton* RadioButton1;  // zone east
  QRadioButton* RadioButton2;  // zone west
  QPushButton* BitBtn1;  // OK
  QPushButton* BitBtn2;  // Cancel

  // The chart date the atlas reads zones for.
  double ChartDateT = 0.0;

  void FormCreate();   // texts and the home values into the fields
  void BitBtn1Click();  // OK: the fields into the home values
  void BitBtn3Click();  // a town from the atlas into the fields
};

// Shows the dialog beside the pointer; the home values change only on OK. chartDateT is the
// date the atlas button reads zones for.
void EditHomeLocation(double chartDateT);

}  // namespace orva
