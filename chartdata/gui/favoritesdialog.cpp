// The favourites dialog over "Favirite.qvm".
#include "chartdata/gui/favoritesdialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "chartdata/favorites.h"
#include "core/gui/dialogbuttons.h"
#include "core/gui/platform.h"
#include "core/settings.h"

namespace orva {

namespace {

// Shows the stored favourite charts in a tool dialog, adds or deletes one and hands the chosen one
// back to the caller. Entries is the shared state: the load, add and delete calls work on it and
// ShowEntries rebuilds the list from it, so list row i stands for Entries[i]. InputChart has to be
// filled before "Add" is pressed, and OutputChart is written just before the dialog accepts. A
// timer, not the list's signals, keeps the buttons in step with the current row.
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString U(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TDD_Favorite::TDD_Favorite(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName("DD_Favorite");
  setWindowTitle("Favorite");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  auto* tools = new QHBoxLayout;
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText("Add");
  SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  SpeedButton1->setToolTip(U("Добавить карту в избранное"));
  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setObjectName("SpeedButton2");
  SpeedButton2->setText("Delete");
  SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  SpeedButton2->setToolTip(U("Удалить из избранного"));
  tools->addWidget(SpeedButton1);
  tools->addWidget(SpeedButton2);
  tools->addStretch(1);
  outer->addLayout(tools);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  outer->addWidget(ListBox1, 1);
  {
    const OkCancelButtons buttons = AddOkCancelRow(this, outer, this, "BitBtn1", "BitBtn2");
    BitBtn1 = buttons.ok;
    BitBtn2 = buttons.cancel;
  }
  BitBtn1->setDefault(true);
  resize(280, 320);

  Timer1 = new QTimer(this);
  Timer1->setInterval(300);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { BitBtn1Click(); });
}

TDD_Favorite::~TDD_Favorite() { ClearFavorites(Entries); }

// Each show event reads the favourites again, so a row chosen during an earlier showing is not
// kept.
void TDD_Favorite::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TDD_Favorite::FormShow() {
  // The buttons show only their pictures.
  SpeedButton1->setText(QString());
  SpeedButton2->setText(QString());
  setWindowTitle(QString());
  LoadFavoritesList();
  Timer1->start();
  // The first tick would come only after 300 ms; the direct call sets the buttons at once.
  Timer1Timer();
}

void TDD_Favorite::Report(const FileResult& result) {
  if (!result) ShowMessage(this, Q(result.message), QString(), MessageButtons::Ok, MessageIcon::Error);
}

void TDD_Favorite::ShowEntries() {
  ListBox1->clear();
  for (const ChartDbRecord& r : Entries) ListBox1->addItem(Q(r.AstName));
}

void TDD_Favorite::LoadFavoritesList() {
  // A failure is reported but does not end the method: the list then shows whatever Entries holds.
  Report(LoadFavorites(Entries, ProgramFolder()));
  ShowEntries();
}

void TDD_Favorite::SpeedButton1Click() {
  Report(AddFavorite(Entries, InputChart, ProgramFolder()));
  ShowEntries();
}

void TDD_Favorite::SpeedButton2Click() {
  const int row = ListBox1->currentRow();
  // Row -1 means that the list has no current entry.
  if (row < 0) return;
  Report(DeleteFavorite(Entries, row, ProgramFolder()));
  ShowEntries();
}

void TDD_Favorite::BitBtn1Click() {
  const int row = ListBox1->currentRow();
  // A double click comes here without passing the button's enabled state, so the row is checked
  // again.
  if (row < 0 || row >= static_cast<int>(Entries.size())) return;
  const ChartDbRecord& r = Entries[static_cast<std::size_t>(row)];
  // The record's moment is converted, while name and address are copied as they are.
  DbRecordToMoment(r, OutputChart.Moment);
  OutputChart.AstName = r.AstName;
  OutputChart.Address = r.Address;
  accept();
}

// The buttons can lag up to 300 ms behind the list, which is why the click handlers test the row
// themselves.
void TDD_Favorite::Timer1Timer() {
  const bool current = ListBox1->currentRow() >= 0;
  SpeedButton2->setEnabled(current);
  BitBtn1->setEnabled(current);
}

}  // namespace orva
