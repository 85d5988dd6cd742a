// The options dialog.
#include "viewer/gui/optionsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "core/gui/ephemerisfolderdialog.h"
#include "core/gui/dialogbuttons.h"
#include "core/gui/platform.h"
#include "core/names.h"
#include "core/settings.h"
#include "viewer/gui/rulershipdialog.h"

namespace orva {

namespace {

// Builds the options window and carries values between it and the program's settings.
// ShowOptionsDialog fills the controls from the current settings, runs the dialog modally and
// writes the controls back in one UpdateSettings call, only after OK. The constructor creates the
// widgets with their layout, and FormCreate then fills the lists and puts Russian captions on most
// of them. Named gives a widget its object name and hands the same pointer back, so creation and
// naming fit in one expression.
template <typename T>
T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

}  // namespace

QString RestartAfterScaleMessage() {
  return QString("You\"ve changed the font. We recomend you to restart the program for correct working!");
}

TDD_Options_Mini::TDD_Options_Mini(QWidget* parent) : TAjustYForm(parent) {
  setObjectName("DD_Options_Mini");
  setWindowTitle("Options");
  resize(432, 287);
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  Label1 = Named(new QLabel(this), "Label1");
  ComboBox1 = Named(new QComboBox(this), "ComboBox1");
  CheckBox1 = Named(new QCheckBox(this), "CheckBox1");
  CheckBox2 = Named(new QCheckBox(this), "CheckBox2");
  BitBtn4 = Named(new QPushButton(this), "BitBtn4");
  Label2 = Named(new QLabel(this), "Label2");
  ComboBox2 = Named(new QComboBox(this), "ComboBox2");
  // The order is the stored value: index 0 is the true node and 1 the mean node, as MeanNodeFlag
  // counts them. FormCreate only renames these two items, so they must exist before it runs.
  ComboBox2->addItems({"True", "Mean"});
  Label5 = Named(new QLabel(this), "Label5");
  ComboBox3 = Named(new QComboBox(this), "ComboBox3");
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(ComboBox1, 1, 0);
  grid->addWidget(BitBtn4, 1, 1);
  grid->addWidget(CheckBox1, 2, 0);
  grid->addWidget(CheckBox2, 3, 0);
  grid->addWidget(Label2, 4, 0);
  grid->addWidget(ComboBox2, 5, 0);
  grid->addWidget(Label5, 6, 0);
  grid->addWidget(ComboBox3, 7, 0, 1, 2);
  grid->setColumnStretch(0, 1);

  auto* scale = new QHBoxLayout;
  Label3 = Named(new QLabel("Scale fonts to be", this), "Label3");
  SpinEdit1 = Named(new QSpinBox(this), "SpinEdit1");
  // The upper bound of 200 keeps the percentage within the 8-bit field it is stored in, whose
  // limit is 255.
  SpinEdit1->setRange(50, 200);
  SpinEdit1->setSuffix(" %");
  Label4 = Named(new QLabel("of normal size", this), "Label4");
  scale->addWidget(Label3);
  scale->addWidget(SpinEdit1);
  scale->addWidget(Label4);
  scale->addStretch(1);
  outer->addLayout(scale);
  outer->addStretch(1);

  const OkCancelButtons buttons = AddOkCancelRow(this, outer, this);
  BitBtn1 = buttons.ok;
  BitBtn2 = buttons.cancel;

  connect(BitBtn4, &QPushButton::clicked, this, &TDD_Options_Mini::BitBtn4Click);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  // Has to follow the creation of the widgets, because it fills and renames them through the
  // member pointers.
  FormCreate();
  CompleteDesign();
}

void TDD_Options_Mini::FormCreate() {
  // Item positions in both lists are the numbers stored in the settings, so the names are added in
  // table order and must not be sorted. The size is passed because a string_view need not end in a
  // zero byte.
  for (std::string_view name : HouseSystemNames) ComboBox1->addItem(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  for (std::string_view name : SiderealModeNames) ComboBox3->addItem(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  setWindowTitle(QString::fromUtf8("Установки"));
  Label1->setText(QString::fromUtf8("Система Домов"));
  Label2->setText(QString::fromUtf8("Узел"));
  Label5->setText(QString::fromUtf8("Сидерический Зодиак"));
  CheckBox1->setText(QString::fromUtf8("Параллакс"));
  CheckBox2->setText(QString::fromUtf8("Аберрация"));
  ComboBox2->setItemText(0, QString::fromUtf8("Истинный"));
  ComboBox2->setItemText(1, QString::fromUtf8("Средний"));
  BitBtn4->setText(QString::fromUtf8("Управители"));
}

void TDD_Options_Mini::BitBtn4Click() { ShowRulesDialog(font(), this); }

void TDD_Options_Mini::BitBtn3Click() { ShowSwissEphemerisDialog(font(), this); }

bool ShowOptionsDialog(const QFont& font, QWidget* parent) {
  TDD_Options_Mini dialog(parent);
  dialog.setFont(font);
  const SettingsPtr s = CurrentSettings();
  // A stored number outside the table selects nothing (-1) instead of a wrong entry. The same is
  // done for the sidereal mode and the node.
  dialog.ComboBox1->setCurrentIndex(s->HouseSystem < HouseSystemCount ? s->HouseSystem : -1);
  dialog.ComboBox3->setCurrentIndex(s->SiderealMode >= 0 && s->SiderealMode < SiderealModeTableSize
                                        ? s->SiderealMode
                                        : -1);
  dialog.CheckBox1->setChecked(s->TopocentricFlag != 0);
  dialog.CheckBox2->setChecked(s->LightTimeFlag != 0);
  dialog.ComboBox2->setCurrentIndex(s->MeanNodeFlag == 0 ? 0 : s->MeanNodeFlag == 1 ? 1 : -1);
  // The spin box clamps to its range: a stored 40 appears as 50, and OK then counts that as a
  // changed scale.
  dialog.SpinEdit1->setValue(s->ScalePercent);
  const int scaleBefore = s->ScalePercent;
  // The dialog is a local object, so its controls can still be read after exec returns.
  if (dialog.exec() != QDialog::Accepted) return false;

  const int house = dialog.ComboBox1->currentIndex();
  const int sidereal = dialog.ComboBox3->currentIndex();
  const int node = dialog.ComboBox2->currentIndex();
  const int scale = dialog.SpinEdit1->value();
  const bool topocentric = dialog.CheckBox1->isChecked();
  const bool lightTime = dialog.CheckBox2->isChecked();
  UpdateSettings([&](Settings& st) {
    // An empty selection becomes entry 0 here and for the sidereal mode.
    st.HouseSystem = static_cast<std::uint8_t>(house < 0 ? 0 : house);
    st.SiderealMode = sidereal < 0 ? 0 : sidereal;
    st.TopocentricFlag = topocentric ? 1 : 0;
    st.LightTimeFlag = lightTime ? 1 : 0;
    // Unlike the two lists above, an empty node selection leaves the stored flag as it was.
    if (node >= 0) st.MeanNodeFlag = static_cast<std::uint8_t>(node);
    st.ScalePercent = static_cast<std::uint8_t>(scale);
  });
  // A new scale applies to windows made from now on.
  if (scale != scaleBefore) ShowMessage(parent, RestartAfterScaleMessage(), QString());
  return true;
}

}  // namespace orva
