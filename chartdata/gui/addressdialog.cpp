// The address editor of a chart.
#include "chartdata/gui/addressdialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/gui/dialogbuttons.h"
#include "core/conv.h"
#include "core/names.h"

namespace orva {

// Builds the widgets with their initial texts; showEvent replaces the title and the text of Label1
// before the dialog appears.
TD_DataMemo::TD_DataMemo(QWidget* parent) : QDialog(parent) {
  setObjectName("D_DataMemo");
  setWindowTitle("Address");
  resize(420, 240);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid, 1);
  Label1 = new QLabel("Address", this);
  Label1->setObjectName("Label1");
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Label2 = new QLabel("E-Mail ", this);
  Label2->setObjectName("Label2");
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Memo1, 1, 1);
  // Extra height goes to the memo row, while the address line keeps its own.
  grid->setRowStretch(1, 1);
  {
    const OkCancelButtons buttons = AddOkCancelRow(this, layout, this, "BitBtn1", "BitBtn2");
    BitBtn1 = buttons.ok;
    BitBtn2 = buttons.cancel;
  }
  // Accepting makes exec() return Accepted, the one result on which EditAddress writes the block.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TD_DataMemo::showEvent(QShowEvent* e) {
  setWindowTitle(QString::fromUtf8("Координаты"));
  Label1->setText(QString::fromUtf8("Адрес"));
  QDialog::showEvent(e);
}

// Qt gives a memo's text with "\n" between lines, so one separator is enough. "a\nb\n" splits into
// "a", "b" and an empty part, which is dropped, leaving two lines.
std::vector<std::string> MemoLines(const QString& text) {
  std::vector<std::string> lines;
  if (text.isEmpty()) return lines;
  QStringList parts = text.split('\n');
  // Just one empty part goes: "a\n\n" keeps "a" and one blank line.
  if (parts.size() > 1 && parts.back().isEmpty()) parts.removeLast();
  for (const QString& p : parts) lines.push_back(p.toStdString());
  return lines;
}

// Splits the block into the address line and further lines, shows them in a modal dialog and joins
// them again on accept. Both directions use ShortStringMax as the limit.
bool EditAddress(const QFont& font, AddressBlock& block) {
  TD_DataMemo dialog;
  dialog.setFont(font);
  std::vector<std::string> lines;
  const std::string first = AddressToStrings(block, lines, ShortStringMax);
  dialog.Memo1->clear();
  QStringList shown;
  for (const std::string& l : lines) shown << QString::fromStdString(l);
  dialog.Memo1->setPlainText(shown.join('\n'));
  dialog.Edit1->setText(QString::fromStdString(first));
  // Leaves before the block is touched, so edits in a cancelled dialog are lost with it.
  if (dialog.exec() != QDialog::Accepted) return false;
  StringsToAddress(MemoLines(dialog.Memo1->toPlainText()),
                   Utf8Truncate(dialog.Edit1->text().toStdString(), ShortStringMax), block);
  return true;
}

}  // namespace orva
