// The aspect set dialog.
#include "viewer/gui/aspectsetdialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/aspects.h"
#include "core/gui/dialogbuttons.h"

namespace orva {

// Builds the widgets, connects the boxes and fills the list with unticked items. The set to edit
// is not known yet: FormShow reads Aspects at the first show, so the caller assigns it between
// construction and exec().
TTD_Aspect::TTD_Aspect(QWidget* parent) : QDialog(parent) {
  setObjectName("TD_Aspect");
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  resize(567, 460);

  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  outer->addLayout(top, 1);
  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setObjectName("CheckListBox1");
  // Two columns: the items run down the first column, then the second.
  CheckListBox1->setFlow(QListView::TopToBottom);
  CheckListBox1->setWrapping(true);
  CheckListBox1->setResizeMode(QListView::Adjust);
  CheckListBox1->setUniformItemSizes(true);
  CheckListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  top->addWidget(CheckListBox1, 1);

  auto* groups = new QVBoxLayout;
  top->addLayout(groups);
  LabelStandart = new QLabel("Standard", this);
  LabelStandart->setObjectName("LabelStandart");
  groups->addWidget(LabelStandart);
  // Takes the member pointer by reference and fills it in. The name serves as object name and as a
  // first text, which FormShow replaces.
  auto box = [&](QCheckBox*& b, const char* name) {
    b = new QCheckBox(QString::fromLatin1(name), this);
    b->setObjectName(name);
    groups->addWidget(b);
  };
  box(CheckBoxMajor, "CheckBoxMajor");
  box(CheckBoxMinor, "CheckBoxMinor");
  box(CheckBoxKvint, "CheckBoxKvint");
  box(CheckBoxKarm, "CheckBoxKarm");
  box(CheckBoxAll, "CheckBoxAll");
  groups->addStretch(1);

  const OkCancelButtons buttons = AddOkCancelRow(this, outer, this, "OKBtn", "CancelBtn");
  OKBtn = buttons.ok;
  CancelBtn = buttons.cancel;

  // A tick made in code runs the box's handler as a user's tick would.
  const std::array<QCheckBox*, 4> groupBoxes{CheckBoxMajor, CheckBoxMinor, CheckBoxKvint, CheckBoxKarm};
  // g is captured by value, so each box keeps its own index into Groups(); the order here must
  // match the order of the sets there.
  for (std::size_t g = 0; g < groupBoxes.size(); ++g)
    connect(groupBoxes[g], &QCheckBox::toggled, this,
            [this, g](bool on) { IncludeExcludeCheckBox(Groups()[g], on); });
  connect(CheckBoxAll, &QCheckBox::toggled, this, [this] { CheckBoxAllClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  FormCreate();
}

// Aspect 14 is in none of the four groups, so only its own item or the box for all aspects changes
// it.
const std::array<ElementSet, 4>& TTD_Aspect::Groups() {
  static const std::array<ElementSet, 4> groups{ElementSet::Range(1, 5), ElementSet::Range(6, 9),
                                                ElementSet::Range(10, 13), ElementSet::Range(15, 18)};
  return groups;
}

// Adds the items in aspect order, which puts aspect a in row a - 1. ItemTicked and SetItemTicked
// rely on that offset.
void TTD_Aspect::FormCreate() {
  for (int a = 1; a <= AspectCount; ++a) {
    auto* item = new QListWidgetItem(QString::fromStdString(AspectTable[static_cast<std::size_t>(a)].Label),
                                     CheckListBox1);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }
}

// FormShow runs at the first show only; hiding and showing the same dialog again keeps the user's
// ticks.
void TTD_Aspect::showEvent(QShowEvent* e) {
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
  QDialog::showEvent(e);
  ArrangeColumns();
}

void TTD_Aspect::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  ArrangeColumns();
}

// Sizes the grid cells so that the items fill two columns. The row count is rounded up: 19 items
// give 10 rows, and a viewport 402 high then gives rows of (402 - 2) / 10 = 40, unless the font
// needs more. An empty list returns early, before the division.
void TTD_Aspect::ArrangeColumns() {
  const int perColumn = (CheckListBox1->count() + 1) / 2;
  if (perColumn == 0) return;
  const QSize area = CheckListBox1->viewport()->size();
  const int rowHeight = std::max(CheckListBox1->fontMetrics().height() + 4, (area.height() - 2) / perColumn);
  CheckListBox1->setGridSize(QSize(std::max(60, (area.width() - 2) / 2), rowHeight));
}

// An aspect outside the list has no item and counts as unticked.
bool TTD_Aspect::ItemTicked(int aspect) const {
  const QListWidgetItem* item = CheckListBox1->item(aspect - 1);
  return item && item->checkState() == Qt::Checked;
}

void TTD_Aspect::SetItemTicked(int aspect, bool on) {
  if (QListWidgetItem* item = CheckListBox1->item(aspect - 1))
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Ticks a group box only when the whole group is in Aspects. With {1..5, 7} the first box is
// ticked and the second is not, as 6, 8 and 9 are missing; aspect 7 gets its tick from the loop at
// the end. That loop must stay last, because the setChecked calls run handlers that change items.
void TTD_Aspect::FormShow() {
  const std::array<QCheckBox*, 4> groupBoxes{CheckBoxMajor, CheckBoxMinor, CheckBoxKvint, CheckBoxKarm};
  for (std::size_t g = 0; g < groupBoxes.size(); ++g)
    groupBoxes[g]->setChecked((Groups()[g] & Aspects) == Groups()[g]);
  const ElementSet all = ElementSet::Range(1, AspectCount);
  CheckBoxAll->setChecked((all & Aspects) == all);

  CheckBoxMajor->setText(QString::fromUtf8("Мажорные"));
  CheckBoxMinor->setText(QString::fromUtf8("Минорные"));
  CheckBoxKvint->setText(QString::fromUtf8("Квинтильные"));
  CheckBoxKarm->setText(QString::fromUtf8("Кармические"));
  CheckBoxAll->setText(QString::fromUtf8("Все"));
  LabelStandart->setText(QString::fromUtf8("Стандартные наборы"));
  OKBtn->setText(QString::fromUtf8("Ввод"));
  CancelBtn->setText(QString::fromUtf8("Отмена"));

  // The set itself decides every item, whatever the group boxes did.
  for (int a = 1; a <= AspectCount; ++a) SetItemTicked(a, Aspects.Has(a));
}

void TTD_Aspect::IncludeExcludeCheckBox(const ElementSet& group, bool on) {
  for (int a = 1; a <= AspectCount; ++a)
    if (group.Has(a)) SetItemTicked(a, on);
}

// Sets the items first, including those outside the groups, then brings the group boxes into line.
// A group box that changes runs its own handler, which sets its items to the same state again.
void TTD_Aspect::CheckBoxAllClick() {
  const bool on = CheckBoxAll->isChecked();
  IncludeExcludeCheckBox(ElementSet::Range(1, AspectCount), on);
  for (QCheckBox* b : {CheckBoxMajor, CheckBoxMinor, CheckBoxKvint, CheckBoxKarm}) b->setChecked(on);
}

// Reads the items alone; the group boxes are shortcuts and do not count in the result.
void TTD_Aspect::OKBtnClick() {
  ElementSet result;
  for (int a = 1; a <= AspectCount; ++a)
    if (ItemTicked(a)) result.Include(a);
  Aspects = result;
}

// Copying Aspects back without looking at ok is correct because only OKBtnClick writes it: after a
// cancel it still holds the set passed in.
bool EditAspectSet(const QString& caption, ElementSet& aspects, const QFont& font, QWidget* parent) {
  TTD_Aspect dialog(parent);
  dialog.setWindowTitle(caption);
  dialog.Aspects = aspects;
  QFont bold = font;
  bold.setBold(true);  // the dialog's own bold face in the caller's font
  dialog.setFont(bold);
  const bool ok = dialog.exec() == QDialog::Accepted;
  aspects = dialog.Aspects;
  return ok;
}

}  // namespace orva
