// The element set dialog: picks objects, aspects, signs or houses up to a limit.
#include "viewer/gui/elementsetdialog.h"

#include <algorithm>
#include <memory>

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/aspects.h"
#include "core/names.h"

namespace orva {

TDD_ObjSet* ObjSetDialog = nullptr;

// Builds the fixed parts only. The check boxes depend on Kind, Offered and Picked, so FormShow
// creates them at each opening and FormClose deletes them.
TDD_ObjSet::TDD_ObjSet(QWidget* parent) : TAjustXYForm(parent) {
  setObjectName("DD_ObjSet");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setSizeGripEnabled(true);
  resize(564, 414);

  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  outer->addLayout(top, 1);
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  top->addWidget(Panel2, 1);
  Panel4 = new QWidget(this);
  Panel4->setObjectName("Panel4");
  Panel4->setFixedWidth(110);
  top->addWidget(Panel4);
  auto* presets = new QVBoxLayout(Panel4);
  SpeedButton1 = new QPushButton(Panel4);
  SpeedButton2 = new QPushButton(Panel4);
  SpeedButton3 = new QPushButton(Panel4);
  int i = 0;
  // The object names count from 1, the handler's index from 0. The connection uses clicked rather
  // than toggled, so the setChecked(false) calls in FormShow do not run a preset.
  for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3}) {
    b->setObjectName(QString("SpeedButton%1").arg(++i));
    b->setCheckable(true);
    presets->addWidget(b);
    const int index = i - 1;
    connect(b, &QPushButton::clicked, this, [this, index](bool) { SpeedButton1Click(index); });
  }
  presets->addStretch(1);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn4 = new QPushButton("All", this);
  BitBtn4->setObjectName("BitBtn4");
  BitBtn3 = new QPushButton("Clear", this);
  BitBtn3->setObjectName("BitBtn3");
  bottom->addWidget(BitBtn4);
  bottom->addWidget(BitBtn3);
  bottom->addStretch(1);
  bottom->addWidget(BitBtn1);
  bottom->addWidget(BitBtn2);
  // The ticks must be read before accept(): closing goes through done(), where FormClose deletes
  // the boxes.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    BitBtn1Click();
    accept();
  });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn3, &QPushButton::clicked, this, &TDD_ObjSet::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TDD_ObjSet::BitBtn4Click);
  CompleteDesign();
}

// An element outside the kind's range gets an empty caption. Houses take their names from the
// object table, at 17 + e: house 1 is entry 18 and house 12 is entry 29, the range the third
// preset of kind 0 uses.
std::string TDD_ObjSet::ElementCaption(int e) const {
  switch (Kind) {
    case 0: return e >= 0 && e < 40 ? std::string(ObjectNames[static_cast<std::size_t>(e)]) : "";
    case 1: return e >= 1 && e <= AspectTableSize ? AspectTable[static_cast<std::size_t>(e)].Label : "";
    case 2: return e >= 1 && e <= 12 ? std::string(SignNames[static_cast<std::size_t>(e)]) : "";
    case 3: return e >= 1 && e <= 12 ? std::string(ObjectNames[static_cast<std::size_t>(17 + e)]) : "";
    default: return "";
  }
}

void TDD_ObjSet::showEvent(QShowEvent* e) {
  // Once per opening: a window shown again while open (restored from the task bar) keeps its
  // boxes and what the user ticked in them.
  if (!shown_) FormShow();
  TAjustXYForm::showEvent(e);
}

void TDD_ObjSet::resizeEvent(QResizeEvent* e) {
  TAjustXYForm::resizeEvent(e);
  FormResize();
}

// OK and Cancel both end here, so the boxes are removed however the dialog is closed and the next
// opening builds new ones.
void TDD_ObjSet::done(int r) {
  FormClose();
  TAjustXYForm::done(r);
}

// Creates a box for each offered element between First and Last and sets up the presets of the
// kind. An element that is not offered keeps a null entry in Boxes, which the other methods skip.
void TDD_ObjSet::FormShow() {
  BitBtn4->setText(QString::fromUtf8("Все"));
  BitBtn3->setText(QString::fromUtf8("Очистка"));
  ColumnWidth = 0;
  RowHeight = 0;
  switch (Kind) {
    case 0: First = 0; Last = 39; Offered &= AvailableObjects(); break;
    case 1: First = 1; Last = AspectCount; break;
    default: First = 1; Last = 12; break;
  }
  const int boxHeight = QFontMetrics(font()).height() + 1;  // the text "YES !" plus 1
  for (int e = First; e <= Last; ++e) {
    if (!Offered.Has(e)) continue;
    auto* box = new QCheckBox(QString::fromStdString(ElementCaption(e)), Panel2);
    box->setObjectName(QString("CheckBox%1").arg(e));
    box->resize(120, boxHeight);
    box->setChecked(Picked.Has(e));
    // Connected after setChecked, so the ticks taken from Picked do not run Test while the boxes
    // are still being made.
    connect(box, &QCheckBox::toggled, this, [this, e](bool) { Test(e); });
    // A child added while its window is being shown stays hidden unless it is shown itself.
    box->show();
    Boxes[static_cast<std::size_t>(e)] = box;
    ColumnWidth = std::max(ColumnWidth, box->width() + 2);
    RowHeight = std::max(RowHeight, box->height() + 2);
  }
  // Must be set before the next call, since ArrangeCheckBoxes does nothing while shown_ is false.
  shown_ = true;
  ArrangeCheckBoxes();
  // With a limit of 1 exactly one box is to stay ticked, so ticking all or clearing has no use.
  BitBtn4->setEnabled(Limit != 1);
  BitBtn3->setEnabled(Limit != 1);

  Presets = {};
  std::array<QString, 3> captions;
  switch (Kind) {
    case 0:
      Presets = {ElementSet::Range(0, 9), ElementSet{18, 21, 24, 27}, ElementSet::Range(18, 29)};
      captions = {QString::fromUtf8("Планеты"), QString::fromUtf8("Кард Кусп"),
                  QString::fromUtf8("Все Кусп")};
      break;
    case 1:
      Presets = {ElementSet::Range(1, 5), ElementSet::Range(6, 9), ElementSet{}};
      captions = {QString::fromUtf8("Мажор"), QString::fromUtf8("Минор"), QString()};
      break;
    case 3:
      Presets = {ElementSet{1, 4, 7, 10}, ElementSet{2, 5, 8, 11}, ElementSet{3, 6, 9, 12}};
      captions = {QString::fromUtf8("Кардинал"), "Succeed", "Cadent"};
      break;
    default:
      break;
  }
  const std::array<QPushButton*, 3> buttons{SpeedButton1, SpeedButton2, SpeedButton3};
  for (std::size_t b = 0; b < 3; ++b) {
    buttons[b]->setText(captions[b]);
    buttons[b]->setChecked(false);
    // An empty preset hides its button: the third one for aspects, all three for signs.
    buttons[b]->setVisible(!Presets[b].Empty());
    buttons[b]->setEnabled(true);
  }
  if (Kind == 0) {
    SpeedButton2->setEnabled(!(Presets[1] & Offered).Empty());
    SpeedButton3->setEnabled(!(Presets[2] & Offered).Empty());
  }
}

// The entries are set to null because TickedCount and the layout test them, and a resize can still
// come while the dialog is closed.
void TDD_ObjSet::FormClose() {
  for (auto& box : Boxes) {
    delete box;
    box = nullptr;
  }
  shown_ = false;
}

// Fills the panel column by column. With a panel 302 high and rows of 20, a column holds 15 boxes,
// so the sixteenth (k = 15) goes to the top of the second column. k counts existing boxes only, so
// elements not offered leave no gaps.
void TDD_ObjSet::ArrangeCheckBoxes() {
  if (!shown_ || RowHeight <= 0) return;
  const int perColumn = std::max(1, (Panel2->height() - 2) / RowHeight);
  int k = 0;
  for (int e = First; e <= Last; ++e) {
    QCheckBox* box = Boxes[static_cast<std::size_t>(e)];
    if (!box) continue;
    box->move((k / perColumn) * ColumnWidth + 1, (k % perColumn) * RowHeight + 1);
    ++k;
  }
}

int TDD_ObjSet::TickedCount() const {
  int n = 0;
  for (QCheckBox* box : Boxes) n += box && box->isChecked();
  return n;
}

void TDD_ObjSet::SetTicked(int e, bool on) {
  QCheckBox* box = Boxes[static_cast<std::size_t>(e)];
  if (box && box->isChecked() != on) box->setChecked(on);  // runs the click rule
}

// Runs after each change of a box, also one made through SetTicked, so it calls itself indirectly.
// With a limit of 3 and 2, 5 and 7 ticked, ticking 9 makes four; the lowest other one, 2, is
// unticked and 5, 7 and 9 remain.
void TDD_ObjSet::Test(int element) {
  // Too many ticks: the first other ticked box goes (its untick runs this rule again).
  while (TickedCount() > Limit) {
    int other = -1;
    for (int e = First; e <= Last && other < 0; ++e) {
      QCheckBox* box = Boxes[static_cast<std::size_t>(e)];
      if (box && box->isChecked() && e != element) other = e;
    }
    // With a limit of 0 the box just ticked may be the only one; leaving here keeps the loop from
    // running on without end.
    if (other < 0) break;
    SetTicked(other, false);
  }
  // With a limit of 1 one box always stays ticked.
  if (Limit == 1 && TickedCount() == 0) {
    // The first offered box takes the tick, which need not be the one the user has just unticked.
    for (int e = First; e <= Last; ++e) {
      if (Boxes[static_cast<std::size_t>(e)]) {
        SetTicked(e, true);
        break;
      }
    }
  }
}

// Stopping at the limit matters because one tick more would make Test untick an earlier box. With
// a limit of 5 and three boxes ticked, two more are added.
void TDD_ObjSet::TickUpToLimit(const ElementSet& among) {
  // Every ticked box counts, those ticked before as well, so the limit is never passed.
  int counter = TickedCount();
  for (int e = First; e <= Last && counter < Limit; ++e) {
    QCheckBox* box = Boxes[static_cast<std::size_t>(e)];
    if (!box || !among.Has(e) || box->isChecked()) continue;
    SetTicked(e, true);
    ++counter;
  }
}

void TDD_ObjSet::BitBtn4Click() { TickUpToLimit(Offered); }

void TDD_ObjSet::BitBtn3Click() {
  for (int e = First; e <= Last; ++e) SetTicked(e, false);
}

// The button has already changed its state when this runs. Pressing ticks as much of the preset as
// the limit allows; releasing unticks every member of the preset, including those ticked by hand.
void TDD_ObjSet::SpeedButton1Click(int button) {
  const std::array<QPushButton*, 3> buttons{SpeedButton1, SpeedButton2, SpeedButton3};
  if (button < 0 || button > 2) return;
  const ElementSet preset = Presets[static_cast<std::size_t>(button)];
  const bool pressed = buttons[static_cast<std::size_t>(button)]->isChecked();
  if (!pressed) {
    for (int e = First; e <= Last; ++e)
      if (preset.Has(e)) SetTicked(e, false);
    return;
  }
  TickUpToLimit(preset);
}

void TDD_ObjSet::BitBtn1Click() {
  ElementSet result;
  for (int e = First; e <= Last; ++e) {
    QCheckBox* box = Boxes[static_cast<std::size_t>(e)];
    if (box && box->isChecked()) result.Include(e);
  }
  Picked = result;
}

// Uses the shared dialog, or a temporary one while that does not exist. The fields are set before
// exec(), because FormShow reads them as the dialog opens.
void ShowSetDialog(ElementSet& picked, const ElementSet& offered, const std::string& caption,
                   int kind, int limit) {
  std::unique_ptr<TDD_ObjSet> own;
  TDD_ObjSet* d = ObjSetDialog;
  if (!d) {
    own = std::make_unique<TDD_ObjSet>();
    d = own.get();
  }
  d->Offered = offered;
  d->Picked = picked;
  d->setWindowTitle(QString::fromStdString(caption));
  d->Kind = static_cast<std::uint8_t>(std::clamp(kind, 0, 3));
  // Clamped before the narrowing cast: a limit of 300 becomes 255, where the cast alone would give
  // 44.
  d->Limit = static_cast<std::uint8_t>(std::clamp(limit, 0, 255));
  d->exec();
  picked = d->Picked;
}

}  // namespace orva
