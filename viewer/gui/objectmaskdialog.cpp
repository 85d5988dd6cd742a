// The object mask dialog.
#include "viewer/gui/objectmaskdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "core/glyphs.h"
#include "core/gui/canvas.h"
#include "core/gui/platform.h"
#include "core/names.h"
#include "core/settings.h"
#include "viewer/gui/planetarypicturedialog.h"
#include "viewer/gui/techniquerows.h"

namespace orva {

namespace {

// The object whose glyph button opens the planetary picture dialog, when the caller allows it.
constexpr int FormulaObject = 34;
constexpr int RowWidth = 380;
// Two pixels more than the row height, which leaves a gap between rows.
constexpr int RowStep = 23;
constexpr int RowHeight = 21;

// Objects that are not available have their rows hidden, and the methods that copy between rows
// and masks skip them.
bool Offered(int object) { return AvailableObjects().Has(object); }

// A string_view need not end in a zero byte, so its length is passed along.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

}  // namespace

// The table is built once, on the first call. Its order (planets, houses, parts, nodes) must match
// the arrays of check boxes in the constructor and in UpdateGroupBoxes. A nonzero entry says two
// things: the object belongs to the group, and this is the state it gets when the group is
// switched on. Objects 18 and 27 get 1, for example, and the other houses 9.
const std::array<MaskStates, 4>& TTD_OMaska::GroupMasks() {
  static const std::array<MaskStates, 4> groups = [] {
    std::array<MaskStates, 4> g{};
    for (int i = 0; i <= 9; ++i) g[0][i] = 1;
    for (int i = 18; i <= 29; ++i) g[1][i] = 9;
    g[1][18] = g[1][27] = 1;
    g[2][35] = g[2][36] = 1;
    g[3][30] = 1;
    g[3][31] = 9;
    return g;
  }();
  return groups;
}

TTD_OMaska::TTD_OMaska(QWidget* parent) : QDialog(parent) {
  setObjectName("TD_OMaska");
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  setFixedSize(775, 558);
  MaskFile = ProgramFolder() + MaskFileName;

  for (int object = 0; object < 40; ++object) {
    auto* row = new TObjStatusButton(this);
    row->setObjectName(QString("ObjStatusButton%1").arg(object));
    // FormShow takes 100 off again to find the object of a row.
    row->setProperty("Tag", 100 + object);
    row->setFocusPolicy(Qt::NoFocus);  // the rows do not take the keyboard focus
    const int column = object / 20, line = object % 20;
    row->setGeometry(8 + column * (RowWidth + 3), 8 + line * RowStep, RowWidth, RowHeight);
    ObjStatusButton[static_cast<std::size_t>(object)] = row;
  }

  const int y = 8 + 20 * RowStep + 8;
  auto box = [&](QCheckBox*& b, const char* name, int x, int w) {
    b = new QCheckBox(QString::fromLatin1(name), this);
    b->setObjectName(name);
    b->setGeometry(x, y, w, 24);
  };
  box(CheckBoxPlanets, "CheckBoxPlanets", 8, 110);
  box(CheckBoxHouses, "CheckBoxHouses", 122, 90);
  box(CheckBoxParses, "CheckBoxParses", 216, 90);
  box(CheckBoxNodes, "CheckBoxNodes", 310, 90);
  ButtonClear = new QPushButton("Clear", this);
  ButtonClear->setObjectName("ButtonClear");
  ButtonClear->setGeometry(410, y, 110, 26);
  BitBtn1 = new QPushButton("Picture", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(530, y, 120, 26);

  const int y2 = y + 36;
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setGeometry(8, y2, 300, 26);
  auto speed = [&](QToolButton*& b, const char* name, QStyle::StandardPixmap icon, int x,
                   const char* tip) {
    b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(style()->standardIcon(icon));
    b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(x, y2, 30, 26);
  };
  speed(SpeedButton1, "SpeedButton1", QStyle::SP_DialogOpenButton, 312, "Загрузить");
  speed(SpeedButton2, "SpeedButton2", QStyle::SP_DialogSaveButton, 344, "Сохранить");
  speed(SpeedButton3, "SpeedButton3", QStyle::SP_TrashIcon, 376, "Удалить");

  OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  // Placed from the right edge: OK covers x 539 to 649 and Cancel 657 to 767, with 8 pixels
  // between them and 8 to the border.
  OKBtn->setGeometry(775 - 8 - 2 * 110 - 8, 558 - 8 - 30, 110, 30);
  CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setGeometry(775 - 8 - 110, 558 - 8 - 30, 110, 30);

  const std::array<QCheckBox*, 4> groups{CheckBoxPlanets, CheckBoxHouses, CheckBoxParses, CheckBoxNodes};
  for (std::size_t g = 0; g < groups.size(); ++g)
    connect(groups[g], &QCheckBox::toggled, this, [this, g](bool on) { ApplyGroup(GroupMasks()[g], on); });
  connect(ButtonClear, &QPushButton::clicked, this, &TTD_OMaska::ButtonClearClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TTD_OMaska::BitBtn1Click);
  connect(SpeedButton1, &QToolButton::clicked, this, &TTD_OMaska::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TTD_OMaska::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &TTD_OMaska::SpeedButton3Click);
  // The rows are collected before the dialog closes, because EditObjectMask reads Mask, not the
  // rows, once exec returns.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The rows are filled on the first showing only, so showing the dialog again keeps what was
// edited. Mask and PlanetaryPicture must therefore be set before that.
void TTD_OMaska::showEvent(QShowEvent* e) {
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
  QDialog::showEvent(e);
}

void TTD_OMaska::FormShow() {
  BitBtn1->setText(QString::fromUtf8("Пл Фигуры"));
  const SettingsPtr s = CurrentSettings();
  for (TObjStatusButton* row : ObjStatusButton) {
    const int object = row->property("Tag").toInt() - 100;
    if (!Offered(object)) {
      row->hide();
      continue;
    }
    row->SetStatus(static_cast<std::uint8_t>(Mask[static_cast<std::size_t>(object)] & 0xFF));
    row->SetCaption(Q(ObjectNames[static_cast<std::size_t>(object)]));
    row->GlyphButton->setText(QString::fromStdString(GlyphChar(s->ObjectGlyphs[static_cast<std::size_t>(object)])));
    // Only this glyph works as a button, and only when the caller allows planetary pictures; all
    // others are disabled and merely show their sign.
    const bool picture = object == FormulaObject && PlanetaryPicture;
    row->GlyphButton->setEnabled(picture);
    if (picture) {
      QPalette p = row->GlyphButton->palette();
      p.setColor(QPalette::ButtonText, ToQColor(0x0000FF));
      row->GlyphButton->setPalette(p);
      // The unique connection keeps one click from opening the picture dialog twice if FormShow
      // runs again. It needs a member function as its slot; Qt does not support it for lambdas.
      connect(row->GlyphButton, &QAbstractButton::clicked, this, &TTD_OMaska::BitBtn1Click,
              Qt::UniqueConnection);
    }
  }
  OKBtn->setText(QString::fromUtf8("Ввод"));
  CancelBtn->setText(QString::fromUtf8("Отмена"));
  CheckBoxPlanets->setText(QString::fromUtf8("Планеты"));
  CheckBoxHouses->setText(QString::fromUtf8("Дома"));
  CheckBoxParses->setText(QString::fromUtf8("Парсы"));
  CheckBoxNodes->setText(QString::fromUtf8("Узлы"));
  ButtonClear->setText(QString::fromUtf8("Очистка"));
  ListSavedMasks();
  // Only preselects a name; the rows change when the load button is pressed.
  if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
}

// Mask lags behind the rows while the user clicks them, and this brings it up to date. Hidden
// objects keep the values they came with, so OK does not wipe them here.
void TTD_OMaska::CollectMask() {
  for (int object = 0; object < 40; ++object)
    if (Offered(object)) Mask[static_cast<std::size_t>(object)] = ObjStatusButton[static_cast<std::size_t>(object)]->Status();
}

// Unlike CollectMask this starts from zeros and leaves Mask alone, so hidden objects count as 0 in
// a saved mask.
MaskStates TTD_OMaska::MaskFromRows() const {
  MaskStates states{};
  for (int object = 0; object < 40; ++object)
    if (Offered(object)) states[static_cast<std::size_t>(object)] = ObjStatusButton[static_cast<std::size_t>(object)]->Status();
  return states;
}

// Changes the rows only; Mask follows at the next CollectMask, at the latest on OK.
void TTD_OMaska::RowsFromArray(const MaskStates& states) {
  for (int object = 0; object < 40; ++object)
    if (Offered(object))
      ObjStatusButton[static_cast<std::size_t>(object)]->SetStatus(
          static_cast<std::uint8_t>(states[static_cast<std::size_t>(object)] & 0xFF));
}

void TTD_OMaska::RowsFromMask() { RowsFromArray(Mask); }

void TTD_OMaska::OKBtnClick() { CollectMask(); }

// The rows are collected first, or states clicked since the last collection would be lost when the
// rows are written back. Switching off zeroes every offered member, whatever its state. Switching
// on fills only the zero ones: with object 18 at 9 and object 19 at 0, the houses box leaves 18 at
// 9 and sets 19 to 9.
void TTD_OMaska::ApplyGroup(const MaskStates& group, bool on) {
  CollectMask();
  for (int object = 0; object < 40; ++object) {
    const auto i = static_cast<std::size_t>(object);
    if (!Offered(object) || group[i] == 0) continue;
    if (!on) Mask[i] = 0;
    else if (Mask[i] == 0) Mask[i] = group[i];  // objects in use keep their state
  }
  RowsFromMask();
}

// One member in use is enough for the group to count as on.
bool TTD_OMaska::GroupIsOn(const MaskStates& mask, const MaskStates& group) {
  for (std::size_t i = 0; i < mask.size(); ++i)
    if (group[i] != 0 && mask[i] != 0) return true;
  return false;
}

// Changing a box here emits toggled and so runs ApplyGroup, just as a click does. After
// ButtonClearClick all groups are off, so this only writes zeros over zeros.
void TTD_OMaska::UpdateGroupBoxes() {
  const std::array<QCheckBox*, 4> groups{CheckBoxPlanets, CheckBoxHouses, CheckBoxParses, CheckBoxNodes};
  for (std::size_t g = 0; g < groups.size(); ++g) groups[g]->setChecked(GroupIsOn(Mask, GroupMasks()[g]));
}

void TTD_OMaska::ButtonClearClick() {
  Mask.fill(0);
  // The rows must be zeroed before the boxes: a box going off runs ApplyGroup, which reads the
  // rows back into Mask and would bring the old states of the other groups back.
  RowsFromMask();
  UpdateGroupBoxes();
}

// Leaves no name selected; callers choose one afterwards.
void TTD_OMaska::ListSavedMasks() {
  ComboBox1->clear();
  for (const std::string& name : SavedMaskNames(MaskFile)) ComboBox1->addItem(QString::fromStdString(name));
  ComboBox1->setCurrentIndex(-1);
}

// Saves what the rows show at the moment, not Mask. Cancelling, or a name with nothing left after
// cleaning, ends without a message.
void TTD_OMaska::SpeedButton2Click() {
  QString typed;
  if (!CurrentPlatform().InputText(this, "Name", QString(), typed)) return;
  const std::string name = CleanMaskName(typed.toStdString());
  if (name.empty()) return;
  std::string error;
  if (!SaveNamedMask(MaskFile, name, MaskFromRows(), &error)) {
    ShowMessage(this, QString::fromStdString(error), QString(), MessageButtons::Ok, MessageIcon::Error);
    return;
  }
  ListSavedMasks();
  ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
}

void TTD_OMaska::SpeedButton1Click() {
  if (ComboBox1->currentIndex() < 0) return;
  // Loading starts from the present rows, and a failed load returns before any row is changed.
  MaskStates states = MaskFromRows();
  std::string error;
  if (!LoadNamedMask(MaskFile, ComboBox1->currentText().toStdString(), states, &error)) {
    ShowMessage(this, QString::fromStdString(error), QString(), MessageButtons::Ok, MessageIcon::Error);
    return;
  }
  RowsFromArray(states);
}

void TTD_OMaska::SpeedButton3Click() {
  if (ComboBox1->currentIndex() < 0) return;
  std::string error;
  if (!EraseNamedMask(MaskFile, ComboBox1->currentText().toStdString(), &error))
    ShowMessage(this, QString::fromStdString(error), QString(), MessageButtons::Ok, MessageIcon::Error);
  // The names are read again even after a failed erase, so the list shows what the file holds.
  ListSavedMasks();
  if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
}

void TTD_OMaska::BitBtn1Click() { EditPlanetaryPicture(font(), this); }

// The dialog works on its own copy, and the caller's mask is written only on acceptance. The casts
// between signed and unsigned 16-bit values keep the bits, so a negative state comes back
// unchanged.
void EditObjectMask(ObjectMask& mask, const QFont& font, const QString& caption,
                    bool planetaryPicture, QWidget* parent) {
  TTD_OMaska dialog(parent);
  QFont bold = font;
  bold.setBold(true);
  dialog.setFont(bold);
  dialog.PlanetaryPicture = planetaryPicture;
  for (std::size_t i = 0; i < mask.size(); ++i) dialog.Mask[i] = static_cast<std::uint16_t>(mask[i]);
  dialog.BitBtn1->setEnabled(planetaryPicture);
  dialog.setWindowTitle(caption);
  if (dialog.exec() != QDialog::Accepted) return;
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::int16_t>(dialog.Mask[i]);
  // Checked on the final mask, after the copy. A single house in use, say object 20 at 9, keeps
  // everything; with none, a state of 1 at object 35 becomes 0 although the user set it.
  bool houses = false;
  for (int i = 18; i <= 29; ++i) houses = houses || mask[static_cast<std::size_t>(i)] != 0;
  // The parts, the East Point and the Vertex go with the houses.
  if (!houses)
    for (int i : {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 35, 36, 38, 39}) mask[static_cast<std::size_t>(i)] = 0;
}

}  // namespace orva
