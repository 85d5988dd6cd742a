// The rulership dialog.
#include "viewer/gui/rulershipdialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/glyphs.h"
#include "core/gui/dialogbuttons.h"
#include "core/gui/platform.h"
#include "core/names.h"
#include "viewer/gui/elementsetdialog.h"
#include "viewer/rulershipfile.h"

namespace orva {

namespace {

// Edits the rulership tables of the twelve signs on a working copy, Tables, that starts from the
// current settings. The sign box picks the row, and five buttons show and edit its entries: four
// sets and one single main ruler. Reading a file or choosing a preset replaces the working copy,
// and every change is followed by ShowRuleButtons to bring the captions up to date. Only OK stores
// the copy in the settings, while the two write buttons save it to a file whether or not it has
// been confirmed.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  return b;
}

QFont SymbolFont() { return QFont(QString::fromUtf8(SymbolFontName)); }

FileDialogRequest RulesRequest(const char* caption) {
  FileDialogRequest r;
  r.caption = caption;
  // The dialog opens in the program folder, the same folder BitBtn5Click writes the default file
  // to.
  r.folder = QString::fromStdString(ProgramFolder());
  r.filter = QString::fromLatin1(RulesFilter);
  r.defaultSuffix = QString::fromLatin1(RulesSuffix);
  r.forceSuffix = true;
  return r;
}

}  // namespace

TDD_Rules::TDD_Rules(QWidget* parent) : QDialog(parent) {
  setObjectName("DD_Rules");
  setWindowTitle("Rules");
  resize(585, 166);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  auto* top = new QHBoxLayout;
  BitBtn3 = Button(this, "BitBtn3", "Read");
  BitBtn4 = Button(this, "BitBtn4", "Write");
  BitBtn5 = Button(this, "BitBtn5", "Save As default");
  BitBtn11 = Button(this, "BitBtn11", "Classical");
  BitBtn12 = Button(this, "BitBtn12", "Modern");
  for (QPushButton* b : {BitBtn3, BitBtn4, BitBtn5, BitBtn11, BitBtn12}) top->addWidget(b);
  top->addStretch(1);
  outer->addLayout(top);

  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  const char* headings[] = {"Управл.", "Экзальт.", "Изгнание", "Падение", "Главный Управитель"};
  for (int c = 0; c < 5; ++c) {
    auto* l = new QLabel(QString::fromUtf8(headings[c]), this);
    l->setObjectName(QString("Label%1").arg(c + 1));
    l->setWordWrap(true);  // "Главный Управитель" takes two lines: five equal columns fit
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(l, 0, c + 1);
    // Only columns 1 to 5 stretch; column 0, with the sign box, keeps the width it needs.
    grid->setColumnStretch(c + 1, 1);
  }
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName("ComboBox2");
  QFont signs = SymbolFont();
  signs.setPointSize(14);
  ComboBox2->setFont(signs);
  // Called before the box is connected to ShowRuleButtons, as the rule buttons do not exist yet.
  FillSigns();  // the box takes the width of its glyphs from the start (again when shown)
  grid->addWidget(ComboBox2, 1, 0);
  BitBtn6 = Button(this, "BitBtn6", "");
  BitBtn7 = Button(this, "BitBtn7", "");
  BitBtn8 = Button(this, "BitBtn8", "");
  BitBtn9 = Button(this, "BitBtn9", "");
  BitBtn10 = Button(this, "BitBtn10", "");
  int c = 1;
  for (QPushButton* b : {BitBtn6, BitBtn7, BitBtn8, BitBtn9, BitBtn10}) {
    QFont f = SymbolFont();
    f.setPointSize(12);
    b->setFont(f);
    // The columns share the width; a set that needs more is cut, not the form widened.
    b->setMinimumWidth(80);
    b->setSizePolicy(QSizePolicy::Ignored, b->sizePolicy().verticalPolicy());
    grid->addWidget(b, 1, c++);
  }
  outer->addStretch(1);

  const OkCancelButtons buttons = AddOkCancelRow(this, outer, this);
  BitBtn1 = buttons.ok;
  BitBtn2 = buttons.cancel;
  BitBtn1->setDefault(false);

  connect(BitBtn3, &QPushButton::clicked, this, &TDD_Rules::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TDD_Rules::BitBtn4Click);
  connect(BitBtn5, &QPushButton::clicked, this, &TDD_Rules::BitBtn5Click);
  connect(BitBtn11, &QPushButton::clicked, this, &TDD_Rules::BitBtn11Click);
  connect(BitBtn12, &QPushButton::clicked, this, &TDD_Rules::BitBtn12Click);
  c = 0;
  for (QPushButton* b : {BitBtn6, BitBtn7, BitBtn8, BitBtn9}) {
    // A fresh constant for each pass, so each lambda keeps its own number: BitBtn6 gets 0 and
    // BitBtn9 gets 3, matching the cases in Column. BitBtn10 is left out because it edits a single
    // number, not a set.
    const int column = c++;
    connect(b, &QPushButton::clicked, this, [this, column] { EditSet(column); });
  }
  connect(BitBtn10, &QPushButton::clicked, this, &TDD_Rules::BitBtn10Click);
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ShowRuleButtons(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    // The tables must be stored before accept() ends the dialog.
    BitBtn1Click();
    accept();
  });
}

void TDD_Rules::showEvent(QShowEvent* e) {
  // The settings are loaded on the first show only; a later show event, as after minimizing and
  // restoring, would otherwise overwrite edits not yet confirmed.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
  QDialog::showEvent(e);
}

void TDD_Rules::FormShow() {
  // A copy, so edits stay in the dialog until OK and closing it any other way drops them.
  Tables = CurrentSettings()->RulershipTables;
  FillSigns();
  // Needed explicitly, since FillSigns blocks the signal that would refresh the buttons.
  ShowRuleButtons();
}

void TDD_Rules::FillSigns() {
  const SettingsPtr s = CurrentSettings();
  // Clearing and filling change the current index; without the block each change would run
  // ShowRuleButtons on a half-filled box, or before the buttons exist.
  ComboBox2->blockSignals(true);
  ComboBox2->clear();
  for (int sign = 1; sign <= 12; ++sign)
    ComboBox2->addItem(QString::fromStdString(GlyphChar(s->SignGlyphs[static_cast<std::size_t>(sign)])));
  ComboBox2->setCurrentIndex(0);
  ComboBox2->blockSignals(false);
}

int TDD_Rules::SelectedSign() const {
  const int i = ComboBox2->currentIndex();
  // Turns the box index into the sign number used by the tables: 0 becomes 1, 11 becomes 12. An
  // empty box has index -1 and gives 0, which callers treat as no selection.
  return i >= 0 && i < 12 ? i + 1 : 0;
}

// Returns a reference into Tables, so EditSet changes the working copy in place. The sign is not
// checked here: callers must have ruled out 0. Any column other than 0, 1 or 2 means Fall.
ElementSet& TDD_Rules::Column(int column, int sign) {
  switch (column) {
    case 0: return Tables.Rules[static_cast<std::size_t>(sign)];
    case 1: return Tables.Exalt[static_cast<std::size_t>(sign)];
    case 2: return Tables.Detriment[static_cast<std::size_t>(sign)];
    default: return Tables.Fall[static_cast<std::size_t>(sign)];
  }
}

void TDD_Rules::ShowRuleButtons() {
  const int sign = SelectedSign();
  if (sign == 0) return;
  const std::array<QPushButton*, 4> buttons{BitBtn6, BitBtn7, BitBtn8, BitBtn9};
  for (int c = 0; c < 4; ++c)
    buttons[static_cast<std::size_t>(c)]->setText(QString::fromStdString(ElementSetText(Column(c, sign), 0)));
  // The main ruler is stored as a plain number; wrapping it in a one-element set lets the same
  // text function serve all five buttons.
  BitBtn10->setText(QString::fromStdString(ElementSetText(ElementSet{Tables.Dominant[static_cast<std::size_t>(sign)]}, 0)));
}

void TDD_Rules::EditSet(int column) {
  const int sign = SelectedSign();
  if (sign == 0) return;
  ShowSetDialog(Column(column, sign), ElementSet::Range(0, 9), "", 0, 10);
  ShowRuleButtons();
}

void TDD_Rules::BitBtn10Click() {
  const int sign = SelectedSign();
  if (sign == 0) return;
  // The dialog edits sets, so the number goes in as a temporary set and has to be turned back
  // afterwards.
  ElementSet main{Tables.Dominant[static_cast<std::size_t>(sign)]};
  ShowSetDialog(main, ElementSet::Range(0, 9), "", 0, 1);
  // An emptied set leaves the old ruler in place, as the table has no entry for none. If {4} was
  // changed to {7}, the count is 1, the loop finds 7 and Dominant becomes 7. The loop must cover
  // the same range, 0 to 9, that the dialog offers.
  if (main.Count() == 1)
    for (int o = 0; o <= 9; ++o)
      if (main.Has(o)) Tables.Dominant[static_cast<std::size_t>(sign)] = static_cast<std::uint8_t>(o);
  ShowRuleButtons();
}

void TDD_Rules::BitBtn3Click() {
  FileDialogRequest r = RulesRequest("Read");
  const QString name = CurrentPlatform().OpenFileName(this, r);
  // An empty name means the file dialog was cancelled, and the tables stay as they are.
  if (!name.isEmpty()) {
    std::string error;
    if (!ReadRulesFile(name.toStdString(), Tables, &error))
      ShowMessage(this, QString::fromStdString(error), QString(), MessageButtons::Ok, MessageIcon::Error);
  }
  // Runs after a failed read too, so the captions match whatever Tables holds then.
  ShowRuleButtons();
}

void TDD_Rules::BitBtn4Click() {
  const QString name = CurrentPlatform().SaveFileName(this, RulesRequest("Write"));
  if (name.isEmpty()) return;
  std::string error;
  // Writes the working copy, including edits not confirmed with OK; the settings are not touched.
  if (!WriteRulesFile(name.toStdString(), Tables, &error))
    ShowMessage(this, QString::fromStdString(error), QString(), MessageButtons::Ok, MessageIcon::Error);
}

void TDD_Rules::BitBtn5Click() {
  std::string error;
  // The file name is appended directly, so the program folder must end in a separator. No file
  // dialog opens, as the name is fixed.
  if (!WriteRulesFile(ProgramFolder() + DefaultRulesFileName, Tables, &error))
    ShowMessage(this, QString::fromStdString(error), QString(), MessageButtons::Ok, MessageIcon::Error);
}

void TDD_Rules::BitBtn11Click() {
  // Replaces the tables of all signs, not just the selected one, and with them any edits made so
  // far; Cancel still leaves the settings unchanged.
  Tables = ClassicalRulershipTables();
  ShowRuleButtons();
}

void TDD_Rules::BitBtn12Click() {
  Tables = ModernRulershipTables();
  ShowRuleButtons();
}

void TDD_Rules::BitBtn1Click() {
  const RulershipTableSet tables = Tables;
  // The only place where the dialog changes the program's settings; it assigns the rulership
  // tables and no other member.
  UpdateSettings([&](Settings& s) { s.RulershipTables = tables; });
}

void ShowRulesDialog(const QFont& font, QWidget* parent) {
  TDD_Rules dialog(parent);
  // The sign box and the rule buttons have a symbol font of their own, family and size, which this
  // font does not replace.
  dialog.setFont(font);
  // The result is not needed: by the time exec() returns, OK has already stored the tables.
  dialog.exec();
}

}  // namespace orva
