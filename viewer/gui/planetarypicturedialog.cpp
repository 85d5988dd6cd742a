// The planetary picture editor.
#include "viewer/gui/planetarypicturedialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/aspects.h"
#include "core/conv.h"
#include "core/glyphs.h"
#include "core/gui/dialogbuttons.h"
#include "core/gui/platform.h"
#include "core/gui/sexagesimaledits.h"
#include "core/settings.h"

namespace orva {

namespace {

// Builds a formula as a string of bytes, Formula, which the buttons extend and Edit1 shows as
// text. The constructor creates the widgets, then FormCreate fills them, so their order matters.
// Object buttons add an operator byte and an object number; the zodiac and even-motion buttons add
// a signed number between two marker bytes. These additions go through Append, which enforces the
// length limit and refreshes the display. EditPlanetaryPicture loads the program-wide formula into
// the dialog and stores the result back when the user confirms.
constexpr int FormulaObject = 34;

QString Glyph(std::uint16_t code) { return QString::fromStdString(GlyphChar(code)); }

QFont SymbolFont() { return QFont(QString::fromUtf8(SymbolFontName)); }

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

TDD_Planetary_Picture::TDD_Planetary_Picture(QWidget* parent)
    : TOrvaFontForm(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("DD_Planetary_Picture");
  resize(440, 235);
  auto* outer = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  QFont big = SymbolFont();
  big.setPointSize(16);
  Label1->setFont(big);
  Label2 = new QLabel("=", this);
  Label2->setObjectName("Label2");
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setEnabled(false);
  // Shown, not edited: the formula reads as plainly as enabled text.
  QPalette readable = Edit1->palette();
  readable.setColor(QPalette::Disabled, QPalette::Text, readable.color(QPalette::Active, QPalette::Text));
  readable.setColor(QPalette::Disabled, QPalette::Base, readable.color(QPalette::Active, QPalette::Base));
  Edit1->setPalette(readable);
  QFont editFont = SymbolFont();
  editFont.setPointSize(12);
  Edit1->setFont(editFont);
  top->addWidget(Label1);
  top->addWidget(Label2);
  top->addWidget(Edit1, 1);
  outer->addLayout(top);

  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  BitBtn4 = Button(this, "BitBtn4", "+");
  BitBtn3 = Button(this, "BitBtn3", "-");
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setEditable(true);  // made a glyph list with the symbol font
  ComboBox1->setFont(SymbolFont());
  BitBtn5 = Button(this, "BitBtn5", "Clear");
  grid->addWidget(BitBtn4, 0, 0);
  grid->addWidget(BitBtn3, 0, 1);
  grid->addWidget(ComboBox1, 0, 2);
  grid->addWidget(BitBtn5, 0, 3, 1, 2);

  BitBtn6 = Button(this, "BitBtn6", "+");
  HEditMask1 = new THEditMask(this);
  HEditMask1->setObjectName("HEditMask1");
  HEditMask1->SetHEditMaskType(THEditMaskType::L90);
  HEditMask1->SetMaxValue(90);
  HEditMask1->SetValue(1);
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->setEditable(true);
  ComboBox2->setFont(SymbolFont());
  grid->addWidget(BitBtn6, 1, 0);
  grid->addWidget(HEditMask1, 1, 1, 1, 2);
  grid->addWidget(ComboBox2, 1, 3, 1, 2);

  Label3 = new QLabel(this);
  Label3->setObjectName("Label3");
  grid->addWidget(Label3, 2, 0, 1, 5);
  BitBtn7 = Button(this, "BitBtn7", "+");
  BitBtn8 = Button(this, "BitBtn8", "-");
  HEditMask2 = new THEditMask(this);
  HEditMask2->setObjectName("HEditMask2");
  Label4 = new QLabel(this);
  Label4->setObjectName("Label4");
  grid->addWidget(BitBtn7, 3, 0);
  grid->addWidget(BitBtn8, 3, 1);
  grid->addWidget(HEditMask2, 3, 2, 1, 2);
  grid->addWidget(Label4, 3, 4);
  grid->setColumnStretch(2, 1);
  outer->addStretch(1);

  const OkCancelButtons buttons = AddOkCancelRow(this, outer, this);
  BitBtn1 = buttons.ok;
  BitBtn2 = buttons.cancel;

  // The timer brings Edit1 back in line with Formula within about 200 ms when Formula is changed
  // without a call to Timer1Timer.
  Timer1 = new QTimer(this);
  Timer1->setInterval(200);
  BitBtn4->setToolTip(QString::fromUtf8("Прибавить объект"));
  BitBtn3->setToolTip(QString::fromUtf8("Вычесть объект"));
  BitBtn6->setToolTip(QString::fromUtf8("Прибавить точку зодиака"));
  BitBtn7->setToolTip(QString::fromUtf8("Прибавить равномерно движущуюся точку"));
  BitBtn8->setToolTip(QString::fromUtf8("Вычесть равномерно движущуюся точку"));
  connect(Timer1, &QTimer::timeout, this, &TDD_Planetary_Picture::Timer1Timer);
  connect(BitBtn3, &QPushButton::clicked, this, &TDD_Planetary_Picture::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TDD_Planetary_Picture::BitBtn4Click);
  connect(BitBtn5, &QPushButton::clicked, this, &TDD_Planetary_Picture::BitBtn5Click);
  connect(BitBtn6, &QPushButton::clicked, this, &TDD_Planetary_Picture::BitBtn6Click);
  connect(BitBtn7, &QPushButton::clicked, this, &TDD_Planetary_Picture::BitBtn7Click);
  connect(BitBtn8, &QPushButton::clicked, this, &TDD_Planetary_Picture::BitBtn8Click);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  FormCreate();
  CompleteDesign();
  Timer1->start();
}

// Needs the widgets to exist already. Each object added to ComboBox1 is also added to ObjectIndex,
// so the two lists must stay the same length and in the same order; SelectedObject depends on
// that.
void TDD_Planetary_Picture::FormCreate() {
  HEditMask2->SetHEditMaskType(THEditMaskType::L10000);
  HEditMask2->SetValue(100);
  const SettingsPtr s = CurrentSettings();
  Label1->setText(Glyph(s->ObjectGlyphs[FormulaObject]));
  const ElementSet offered = AvailableObjects();
  for (int object = 0; object < 40; ++object) {
    // The formula object is left out so that the formula cannot be built from itself. Because of
    // the skipped numbers an entry's position is not its object number: if 0 to 14 and 17 are
    // offered, entry 15 stands for object 17.
    if (!offered.Has(object) || object == 15 || object == 16 || object == FormulaObject) continue;
    ComboBox1->addItem(Glyph(s->ObjectGlyphs[static_cast<std::size_t>(object)]));
    ObjectIndex.Add(object);
  }
  ComboBox1->setCurrentIndex(0);
  // SignGlyphs is read from 1 to 12 while the entries count from 0, so entry 0 is sign 1.
  // BitBtn6Click relies on this when it multiplies the entry by 30.
  for (int sign = 1; sign <= 12; ++sign) ComboBox2->addItem(Glyph(s->SignGlyphs[static_cast<std::size_t>(sign)]));
  ComboBox2->setCurrentIndex(0);
  setWindowTitle(QString::fromUtf8("Радакция Планетарных Фигур"));
  BitBtn5->setText(QString::fromUtf8("Очистка"));
  Label3->setText(QString::fromUtf8("Равномерное движение(начало цикла 1.1.2000 0:00GMT)"));
  Label4->setText(QString::fromUtf8("градус/год"));
}

// Runs on the timer and is also called directly after a change, to show it without waiting for the
// next tick. The text is set just when it differs, so an idle tick leaves the field alone.
void TDD_Planetary_Picture::Timer1Timer() {
  const QString text = QString::fromStdString(FormulaText(Formula));
  if (Edit1->text() != text) Edit1->setText(text);
}

// Translates the position in ComboBox1 through ObjectIndex. With an empty list the position is -1
// and so is the result, which the callers take as nothing to add.
int TDD_Planetary_Picture::SelectedObject() const {
  const int i = ComboBox1->currentIndex();
  return i >= 0 && i < ObjectIndex.Count() ? ObjectIndex.Items(i) : -1;
}

// Takes a complete piece, operator and operand together, and adds it whole or not at all. Reaching
// the limit exactly is allowed: with a limit of 50, a two-byte piece fits after 48 bytes but is
// refused after 49.
void TDD_Planetary_Picture::Append(const std::string& bytes) {
  // A cut formula would lose its last object or leave a number section open.
  if (Formula.size() + bytes.size() > FormulaMaxLength) {
    MessageBeep(0);
    return;
  }
  Formula += bytes;
  Timer1Timer();
}

void TDD_Planetary_Picture::BitBtn4Click() {
  const int object = SelectedObject();
  if (object < 0) return;
  std::string bytes;
  // The first object needs no operator. Adding object 3 to an empty formula gives the single byte
  // 3; adding object 5 next gives 3, plus, 5.
  if (!Formula.empty()) bytes += static_cast<char>(FormulaPlus);
  // The number itself is stored as a byte, not as digits. Object 0 becomes a zero byte, so the
  // formula has to be handled by its length and not as a zero-terminated string.
  bytes += static_cast<char>(object);
  Append(bytes);
}

// Unlike the plus button this writes its operator even into an empty formula, since a leading
// minus changes the meaning.
void TDD_Planetary_Picture::BitBtn3Click() {
  const int object = SelectedObject();
  if (object < 0) return;
  Append(std::string{static_cast<char>(FormulaMinus), static_cast<char>(object)});
}

// Empties the dialog's copy; the program-wide formula stays as it was unless the dialog is then
// confirmed.
void TDD_Planetary_Picture::BitBtn5Click() {
  Formula.clear();
  Timer1Timer();
}

// Writes a marker, a plus, the position and the closing marker. The plus is written even at the
// start of the formula, because the sign belongs inside the section.
void TDD_Planetary_Picture::BitBtn6Click() {
  HEditMask1->WMKillFocus();
  // With no entry selected the index is -1, which is raised to 0 and so means the first sign.
  const int sign = std::max(0, ComboBox2->currentIndex());
  // Turns sign and degrees into one angle from the start of the zodiac: entry 3, the fourth sign,
  // with 12.5 degrees gives 3 * 30 + 12.5 = 102.5.
  const std::string number = FloatToStrWidth(9, 5, sign * 30 + HEditMask1->GetValue());
  Append(std::string{static_cast<char>(FormulaFixed), static_cast<char>(FormulaPlus)} + number +
         static_cast<char>(FormulaFixed));
}

// The same layout as a fixed point but with the moving marker at both ends, and a yearly rate in
// place of a position.
void TDD_Planetary_Picture::BitBtn7Click() {
  HEditMask2->WMKillFocus();
  Append(std::string{static_cast<char>(FormulaMoving), static_cast<char>(FormulaPlus)} +
         FloatToStrWidth(9, 5, HEditMask2->GetValue()) + static_cast<char>(FormulaMoving));
}

// Differs from BitBtn7Click in the sign byte alone; the marker and the number format must stay the
// same in both.
void TDD_Planetary_Picture::BitBtn8Click() {
  HEditMask2->WMKillFocus();
  Append(std::string{static_cast<char>(FormulaMoving), static_cast<char>(FormulaMinus)} +
         FloatToStrWidth(9, 5, HEditMask2->GetValue()) + static_cast<char>(FormulaMoving));
}

bool EditPlanetaryPicture(const QFont& font, QWidget* parent) {
  TDD_Planetary_Picture dialog(parent);
  dialog.setFont(font);
  // The dialog edits a copy cut to the maximum length, so Append starts from a formula within its
  // limit and Cancel needs no undoing.
  dialog.Formula = CurrentFormulaString().substr(0, FormulaMaxLength);
  dialog.Timer1Timer();
  if (dialog.exec() != QDialog::Accepted) return false;
  SetFormulaString(dialog.Formula.substr(0, FormulaMaxLength));
  return true;
}

}  // namespace orva
