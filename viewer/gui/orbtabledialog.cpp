// The orb table dialog.
#include "viewer/gui/orbtabledialog.h"

#include <cmath>
#include <string>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/conv.h"
#include "core/gui/dialogbuttons.h"
#include "core/gui/platform.h"
#include "core/gui/sexagesimaledits.h"
#include "core/names.h"
#include "viewer/techniques.h"

namespace orva {

namespace {

// Lets the user edit a scan's table of orbs, two columns by six coordinate kinds, as text in a
// grid. EditOrbTable hands the scan over, and the first show copies its values into the cells,
// remembering both the text and the exact number behind each. The edits stay in the grid until OK,
// when BitBtn1Click checks all the cells and writes the table only if none is refused. The value
// -1 means that no orb applies and is shown as two asterisks.
constexpr double MaxOrb = 180.0;  // no aspect distance is larger
const QString NotApplicable = "**";

}  // namespace

bool ParseOrbValue(std::string_view text, double& value) {
  // A copy is changed, so the caller's text stays intact. "1,5" is read as 1.5.
  std::string t(text);
  const std::size_t comma = t.find(',');
  if (comma != std::string::npos) t[comma] = '.';
  return StrToDoubleCheck(t, value);
}

QString OrbCellText(double orb) {
  // Compared exactly, since -1 is a marker and not a measured value.
  if (orb == -1) return NotApplicable;
  return QString::fromStdString(FloatToStrWidth(4, 1, orb)) + QChar(0x00B0);
}

TSSc_Orb::TSSc_Orb(QWidget* parent) : QDialog(parent) {
  setObjectName("SSc_Orb");
  setWindowTitle("Orb");
  auto* outer = new QVBoxLayout(this);
  StringGrid1 = new QTableWidget(7, 3, this);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem;
      // Enabled without the editable flag: the headings look normal but cannot be typed over.
      if (r == 0 || c == 0) {
        // The fixed row and column.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
      } else {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      }
      StringGrid1->setItem(r, c, item);
    }
  }
  outer->addWidget(StringGrid1);

  auto* setAll = new QHBoxLayout;
  BitBtn3 = new QPushButton("Set all to...", this);
  BitBtn3->setObjectName("BitBtn3");
  HEditMask1 = new THEditMask(this);
  HEditMask1->setObjectName("HEditMask1");
  HEditMask1->SetHEditMaskType(THEditMaskType::L90);
  HEditMask1->SetValue(1.0);
  // This limits the common value only; a single cell may hold up to MaxOrb.
  HEditMask1->SetMaxValue(20);
  setAll->addWidget(BitBtn3);
  setAll->addWidget(HEditMask1, 1);
  outer->addLayout(setAll);

  const OkCancelButtons buttons = AddOkCancelRow(this, outer, this);
  BitBtn1 = buttons.ok;
  BitBtn2 = buttons.cancel;
  BitBtn1->setDefault(false);  // Enter ends a cell's edit, not the dialog
  // The dialog takes its size from the layout, so it follows the grid when FormShow resizes it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(BitBtn3, &QPushButton::clicked, this, &TSSc_Orb::BitBtn3Click);
  // The dialog closes only when the table was written; after a refused cell it stays open with the
  // user's text.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    if (BitBtn1Click()) accept();
  });
}

QString TSSc_Orb::Cell(int column, int row) const {
  // The arguments are column first, while the table widget wants row first.
  const QTableWidgetItem* item = StringGrid1->item(row, column);
  return item ? item->text() : QString();
}

void TSSc_Orb::SetCell(int column, int row, const QString& text) {
  if (QTableWidgetItem* item = StringGrid1->item(row, column)) item->setText(text);
}

void TSSc_Orb::showEvent(QShowEvent* e) {
  // Filling waits for the first show because the font and Scan are set after construction. The
  // flag keeps a later show from overwriting edits.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
  QDialog::showEvent(e);
}

void TSSc_Orb::ShowOrb(int g, int n, double orb) {
  shownText_[g][n] = OrbCellText(orb);
  shownValue_[g][n] = orb;
  // Scan indices start at 0 and the headings take row and column 0, so orb [1][5] sits in column
  // 2, row 6.
  SetCell(g + 1, n + 1, shownText_[g][n]);
}

void TSSc_Orb::FormShow() {
  // The grid shows every cell without scrolling in the dialog's font.
  const int rowHeight = fontMetrics().height() + 6;
  for (int r = 0; r < 7; ++r) StringGrid1->setRowHeight(r, rowHeight);
  StringGrid1->setColumnWidth(0, fontMetrics().horizontalAdvance("Sidereal") + 16);
  for (int c = 1; c < 3; ++c) StringGrid1->setColumnWidth(c, fontMetrics().horizontalAdvance("000.0°") + 16);
  const int frame = 2 * StringGrid1->frameWidth();
  // Column 1 is counted twice because both value columns were just given the same width.
  StringGrid1->setFixedSize(StringGrid1->columnWidth(0) + 2 * StringGrid1->columnWidth(1) + frame,
                            7 * rowHeight + frame);
  for (int n = 0; n < 6; ++n) SetCell(0, n + 1, QString::fromStdString(CoordinateKindName(n)));
  SetCell(1, 0, "H=1");
  SetCell(2, 0, "H>1");
  if (!Scan) return;
  for (int g = 0; g < 2; ++g)
    for (int n = 0; n < 6; ++n) ShowOrb(g, n, Scan->ScanOrbTable[g][n]);
}

void TSSc_Orb::BitBtn3Click() {
  if (!Scan) return;
  HEditMask1->WMKillFocus();  // a typed value is taken only when it is valid
  const double value = HEditMask1->GetRealValue();
  // Whether an orb applies is asked of the scan's table, not of the cells: a "**" typed over a
  // real orb is replaced by the value, and a kind stored as -1 shows "**" again. The scan itself
  // changes only on OK.
  for (int g = 0; g < 2; ++g)
    for (int n = 0; n < 6; ++n) ShowOrb(g, n, Scan->ScanOrbTable[g][n] == -1 ? -1 : value);
}

bool TSSc_Orb::BitBtn1Click() {
  if (!Scan) return true;
  CharSet drop;
  for (int c = 0; c <= 32; ++c) drop.set(static_cast<std::size_t>(c));
  // Results are collected here first, so a bad cell late in the grid cannot leave the scan half
  // updated.
  double orbs[2][6];
  for (int g = 0; g < 2; ++g) {
    for (int n = 0; n < 6; ++n) {
      const QString text = Cell(g + 1, n + 1);
      // Cells show one decimal, so reading them back would lose precision. An orb of 1.26 is shown
      // as 1.3; if its text is untouched, 1.26 is kept.
      if (text == shownText_[g][n]) {
        orbs[g][n] = shownValue_[g][n];
        continue;
      }
      // Blanks, control characters and the degree sign go (in Windows-1251 the sign is 176).
      const std::string bytes = DeleteChars(Utf8ToCp1251(text.toStdString()), drop);
      // The conversion has made the degree sign a single byte, so it can be removed as one char.
      // "2,5°" becomes "2,5" and is then read as 2.5.
      const std::string plain = DeleteChar(bytes, static_cast<char>(176));
      double v = 0;
      if (plain == "**") {
        // The asterisks are the only typed form of -1; a typed "-1" fails the range test below.
        orbs[g][n] = -1;
      } else if (ParseOrbValue(plain, v) && std::isfinite(v) && v >= 0 && v <= MaxOrb) {
        orbs[g][n] = v;
      } else {
        ShowMessage(this,
                    QString("The orb \"%1\" (%2, %3) is not a number of degrees from 0 to %4; "
                            "write ** where no orb applies.")
                        .arg(text, QString::fromStdString(CoordinateKindName(n)),
                             g == 0 ? "H=1" : "H>1")
                        .arg(MaxOrb),
                    QString(), MessageButtons::Ok, MessageIcon::Warning);
        // Selects the refused cell, again row first.
        StringGrid1->setCurrentCell(n + 1, g + 1);
        return false;
      }
    }
  }
  for (int g = 0; g < 2; ++g)
    for (int n = 0; n < 6; ++n) Scan->ScanOrbTable[g][n] = orbs[g][n];
  return true;
}

void EditOrbTable(const QFont& font, TScan& scan, QWidget* parent) {
  TSSc_Orb dialog(parent);
  dialog.setFont(font);
  dialog.Scan = &scan;
  // The result is not needed: on OK the orbs are already in the scan, and on Cancel nothing was
  // written.
  dialog.exec();
}

}  // namespace orva
