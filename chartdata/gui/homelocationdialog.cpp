// The home-location dialog: the computer's zone, latitude, longitude and place, typed in or taken
// from the atlas.
#include "chartdata/gui/homelocationdialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

#include "chartdata/atlas.h"
#include "core/gui/dialogbuttons.h"
#include "chartdata/gui/towndialog.h"
#include "chartdata/homelocation.h"
#include "core/conv.h"
#include "core/gui/fonts.h"
#include "core/gui/sexagesimaledits.h"
#include "core/types.h"

namespace orva {

namespace {

// Edits the home location in a modal dialog. HomeLocation() gives a reference to signed values,
// and the dialog shows each as an unsigned number with a pair of radio buttons for its sign.
// FormCreate takes the signs off while the dialog is being constructed, and BitBtn1Click puts them
// back on OK. BitBtn3Click fills the fields from an atlas town and leaves the home values alone
// until OK. EditHomeLocation sets the font and the atlas date, then runs the dialog.
constexpr std::size_t PlaceMaxLength = 78;

QRadioButton* Radio(const char* text, const char* name, QWidget* parent, QButtonGroup* group) {
  auto* r = new QRadioButton(text, parent);
  r->setObjectName(name);
  // Each pair needs its own group: all six radio buttons share the dialog as parent and would
  // otherwise exclude each other, leaving one checked in all.
  group->addButton(r);
  return r;
}

THEditMask* Edit(THEditMaskType type, double maxValue, const char* name, QWidget* parent) {
  auto* e = new THEditMask(parent);
  e->setObjectName(name);
  e->SetHEditMaskType(type);
  e->SetMaxValue(maxValue);
  return e;
}

}  // namespace

TD_Computer_Location::TD_Computer_Location(QWidget* parent) : QDialog(parent) {
  setObjectName("D_Computer_Location");
  setWindowTitle("Computer Location");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);

  LabelLat = new QLabel("Latitude", this);
  LabelLat->setObjectName("LabelLat");
  LatEdit = Edit(THEditMaskType::L90, 90, "LatEdit", this);
  auto* ns = new QButtonGroup(this);
  RadioN = Radio("N", "RadioN", this, ns);
  RadioS = Radio("S", "RadioS", this, ns);
  BitBtn3 = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QString(), this);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn3->setToolTip("Atlas");
  grid->addWidget(LabelLat, 0, 0);
  grid->addWidget(LatEdit, 0, 1);
  grid->addWidget(RadioN, 0, 2);
  grid->addWidget(RadioS, 0, 3);
  grid->addWidget(BitBtn3, 0, 4);

  LabelLong = new QLabel("Longitude", this);
  LabelLong->setObjectName("LabelLong");
  LongEdit = Edit(THEditMaskType::L180, 180, "LongEdit", this);
  auto* ew = new QButtonGroup(this);
  RadioE = Radio("E", "RadioE", this, ew);
  RadioW = Radio("W", "RadioW", this, ew);
  grid->addWidget(LabelLong, 1, 0);
  grid->addWidget(LongEdit, 1, 1);
  grid->addWidget(RadioE, 1, 2);
  grid->addWidget(RadioW, 1, 3);

  Label2 = new QLabel("Place", this);
  Label2->setObjectName("Label2");
  PlaceEdit = new QLineEdit(this);
  PlaceEdit->setObjectName("PlaceEdit");
  PlaceEdit->setMaxLength(static_cast<int>(PlaceMaxLength));
  grid->addWidget(Label2, 2, 0);
  grid->addWidget(PlaceEdit, 2, 1, 1, 4);

  Label1 = new QLabel("Time Zone", this);
  Label1->setObjectName("Label1");
  GreenEdit = Edit(THEditMaskType::H24, 24, "GreenEdit", this);
  GreenEdit->SetValue(12);
  auto* zone = new QButtonGroup(this);
  RadioButton1 = Radio("E", "RadioButton1", this, zone);
  RadioButton2 = Radio("W", "RadioButton2", this, zone);
  grid->addWidget(Label1, 3, 0);
  grid->addWidget(GreenEdit, 3, 1);
  grid->addWidget(RadioButton1, 3, 2);
  grid->addWidget(RadioButton2, 3, 3);
  grid->setColumnStretch(1, 1);

  {
    const OkCancelButtons buttons = AddOkCancelRow(this, layout, this, "BitBtn1", "BitBtn2");
    BitBtn1 = buttons.ok;
    BitBtn2 = buttons.cancel;
  }
  BitBtn1->setDefault(true);

  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  // This comes last because it writes into the widgets made above.
  FormCreate();
}

void TD_Computer_Location::FormCreate() {
  setWindowTitle(QString::fromUtf8("Месторасположение компьютера"));
  LabelLat->setText(QString::fromUtf8("Широта"));
  LabelLong->setText(QString::fromUtf8("Долгота"));
  Label2->setText(QString::fromUtf8("Место"));
  Label1->setText(QString::fromUtf8("Временная зона"));
  const HomeLocationValues& home = HomeLocation();
  // The sign goes to the radio buttons: -33.5 is shown as 33.5 with S. A latitude or longitude of
  // exactly 0 falls on S or W, while a zone of 0 falls on E.
  LatEdit->SetValue(std::fabs(home.Latitude));
  (home.Latitude > 0 ? RadioN : RadioS)->setChecked(true);
  LongEdit->SetValue(std::fabs(home.Longitude));
  (home.Longitude > 0 ? RadioE : RadioW)->setChecked(true);
  PlaceEdit->setText(QString::fromStdString(home.Place));
  (home.Zone >= 0 ? RadioButton1 : RadioButton2)->setChecked(true);
  GreenEdit->SetValue(std::fabs(home.Zone));
  // The atlas is asked for once, here; the button keeps this state while the dialog lives.
  BitBtn3->setEnabled(AtlasAvailable());
}

void TD_Computer_Location::BitBtn1Click() {
  // An entry still being typed counts as if the focus had left it.
  for (THEditMask* e : {GreenEdit, LatEdit, LongEdit}) e->WMKillFocus();
  // This is a reference, so the assignments below change the shared home values directly.
  HomeLocationValues& home = HomeLocation();
  // West and south are stored as negative numbers: 3.5 with W becomes -3.5.
  home.Zone = RadioButton1->isChecked() ? GreenEdit->GetValue() : -GreenEdit->GetValue();
  home.Latitude = RadioN->isChecked() ? LatEdit->GetValue() : -LatEdit->GetValue();
  home.Longitude = RadioE->isChecked() ? LongEdit->GetValue() : -LongEdit->GetValue();
  // The line edit limits the QString's characters, but here the text is UTF-8, where a Cyrillic
  // letter takes two bytes, so it is cut again.
  home.Place = Utf8Truncate(PlaceEdit->text().toStdString(), PlaceMaxLength);
  accept();
}

void TD_Computer_Location::BitBtn3Click() {
  std::string name;
  // The values start as Undefined so that one the atlas does not supply can be told from a real 0.
  double latitude = Undefined, longitude = Undefined, zone = Undefined;
  if (!ChooseTown(font(), "", name, 255, latitude, longitude, zone, ChartDateT)) return;
  // Without a name and both coordinates the town is dropped as a whole, so the fields do not end
  // up mixing two places.
  if (name.empty() || IsUndefined(latitude) || IsUndefined(longitude)) return;
  LatEdit->SetValue(std::fabs(latitude));
  (latitude > 0 ? RadioN : RadioS)->setChecked(true);
  LongEdit->SetValue(std::fabs(longitude));
  (longitude > 0 ? RadioE : RadioW)->setChecked(true);
  PlaceEdit->setText(QString::fromStdString(Utf8Truncate(name, PlaceMaxLength)));
  // A town without a known zone keeps the zone that was entered before.
  if (!IsUndefined(zone)) {
    (zone >= 0 ? RadioButton1 : RadioButton2)->setChecked(true);
    GreenEdit->SetValue(std::fabs(zone));
  }
}

void EditHomeLocation(double chartDateT) {
  TD_Computer_Location dialog;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // The dialog has no parent to inherit a font from, so it takes that of the top-level window
    // named "Form1", if there is one.
    if (w->objectName() == "Form1") dialog.setFont(w->font());
  }
  // The date must be set before exec, as the atlas button hands it to ChooseTown.
  dialog.ChartDateT = chartDateT;
  // The size is settled after the font and before the placing, so that the dialog is placed with
  // its final size.
  dialog.adjustSize();
  PlaceNearCursor(&dialog);
  // The result is not needed: on OK the click handler has already written the home values.
  dialog.exec();
}

}  // namespace orva
