// The high-latitude house system dialog, asked when a quadrant system fails near the poles.
#include "core/gui/highlatitudedialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "core/gui/dialogbuttons.h"
#include "core/names.h"

namespace orva {

// Lets the user pick a replacement house system from a list and turns the picked row into a system
// code. AskHighLatitudeHouseSystem finds the main window and hands it to ShowAfterPolarDialog,
// which fills the list, runs the dialog and maps the row back. The code is derived from the row
// number alone, so the fill order and the offset 5 must stay in step.
TDD_AfterPolar::TDD_AfterPolar(QWidget* parent) : QDialog(parent) {
  setObjectName("DD_AfterPolar");
  setWindowTitle("House System");
  resize(360, 260);
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(
      "For high latitudes (near the Polar circle) we recommend to use one of these house system :",
      this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  layout->addWidget(Label1);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  layout->addWidget(ListBox1, 1);
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel1");
  const OkCancelButtons buttons = AddOkCancelRow(panel, new QHBoxLayout(panel), this);
  BitBtn1 = buttons.ok;
  BitBtn2 = buttons.cancel;
  layout->addWidget(panel);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TDD_AfterPolar::FormShow() {
  setWindowTitle(QString::fromUtf8("Система Домов"));
  Label1->setText(QString::fromUtf8(
      "На высоких широтах мы рекомендуем Вам использовать одну из нижеперечисленных систем Домов"));
}

void TDD_AfterPolar::showEvent(QShowEvent* e) {
  // Runs on each show, before the base handler, so the English texts from the constructor are
  // replaced.
  FormShow();
  QDialog::showEvent(e);
}

int ShowAfterPolarDialog(QWidget* parent) {
  TDD_AfterPolar dialog(parent);
  if (parent) dialog.setFont(parent->font());
  for (int code = 5; code <= 9; ++code) {
    const auto name = HouseSystemNames[static_cast<std::size_t>(code)];
    dialog.ListBox1->addItem(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  }
  // Row 4 stands for system 9, the last one added.
  dialog.ListBox1->setCurrentRow(4);
  if (dialog.exec() != QDialog::Accepted) return -1;
  const int row = dialog.ListBox1->currentRow();
  // Row 0 gives 5 and row 4 gives 9. OK with no current row (-1) counts as Cancel.
  return row >= 0 ? row + 5 : -1;
}

int AskHighLatitudeHouseSystem(int /*currentSystem*/) {
  // A computation on another thread cannot open a window: the system stays.
  if (!qApp || QThread::currentThread() != qApp->thread()) return -1;
  // Stays null when no window is named "Form1"; the dialog then opens without a parent and keeps
  // its own font.
  QWidget* main = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "Form1") main = w;
  }
  return ShowAfterPolarDialog(main);
}

}  // namespace orva
