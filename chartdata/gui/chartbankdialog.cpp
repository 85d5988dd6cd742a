// The chart bank dialog over "Kel_db.qvm".
#include "chartdata/gui/chartbankdialog.h"

#include <filesystem>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "chartdata/favorites.h"
#include "chartdata/gui/chartfileprogress.h"
#include "core/gui/dialogbuttons.h"
#include "core/gui/platform.h"
#include "core/settings.h"

namespace orva {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString U(const char* s) { return QString::fromUtf8(s); }

// A width of 0 leaves the panel's width to the layout, as for the last panel, which takes the
// remaining space.
QLabel* StatusPanel(QWidget* parent, int width) {
  auto* l = new QLabel(parent);
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  if (width > 0) l->setFixedWidth(width);
  return l;
}

}  // namespace

// The constructor builds the controls and fills the categories; most captions and the bank itself
// wait for FormShow. `result` is kept as a reference, so the caller's vector must outlive the
// dialog.
TWW_Standard_DB::TWW_Standard_DB(std::vector<ChartDbRecord>& result, QWidget* parent)
    : TAjustXYForm(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), result_(result) {
  setObjectName("WW_Standard_DB");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 0);
  auto* row = new QHBoxLayout;
  outer->addLayout(row, 1);

  auto* content = new QGroupBox(this);
  content->setObjectName("GroupBox1");
  CheckListBox1 = new QListWidget(content);
  CheckListBox1->setObjectName("CheckListBox1");
  // One line each: a list of a whole chart file is laid out at once, not item by item.
  CheckListBox1->setUniformItemSizes(true);
  (new QVBoxLayout(content))->addWidget(CheckListBox1);
  row->addWidget(content, 4);

  auto* choice = new QGroupBox(this);
  choice->setObjectName("GroupBox2");
  auto* side = new QVBoxLayout(choice);
  auto* criteria = new QGroupBox(choice);
  criteria->setObjectName("GroupBox3");
  CheckListBox2 = new QListWidget(criteria);
  CheckListBox2->setObjectName("CheckListBox2");
  (new QVBoxLayout(criteria))->addWidget(CheckListBox2);
  side->addWidget(criteria, 1);
  criteria->setMinimumHeight(260);
  // Each button joins the column as it is made, so the order of the calls below is the order on
  // screen.
  auto button = [this, side](const char* name) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    side->addWidget(b);
    return b;
  };
  BitBtn1 = button("BitBtn1");
  BitBtn2 = button("BitBtn2");
  BitBtn3 = button("BitBtn3");
  BitBtn4 = button("BitBtn4");
  BitBtn5 = button("BitBtn5");
  row->addWidget(choice, 3);

  {
    const OkCancelButtons buttons = AddOkCancelRow(this, outer, this, "BitBtn6", "BitBtn7");  // captions when shown
    BitBtn6 = buttons.ok;
    BitBtn7 = buttons.cancel;
  }
  BitBtn6->setDefault(true);

  auto* status = new QHBoxLayout;
  status->setSpacing(2);
  StatusBar1Panel0 = StatusPanel(this, 120);
  StatusBar1Panel1 = StatusPanel(this, 190);
  StatusBar1Panel2 = StatusPanel(this, 0);
  StatusBar1Panel2->setMinimumWidth(50);
  status->addWidget(StatusBar1Panel0);
  status->addWidget(StatusBar1Panel1);
  status->addWidget(StatusBar1Panel2, 1);
  outer->addLayout(status);

  // The item's text is the category line unchanged, because ByCriteria hands that text back as the
  // line to match.
  for (const char* line : BankCategoryLines) {
    auto* item = new QListWidgetItem(U(line), CheckListBox2);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  resize(720, 560);

  Timer1 = new QTimer(this);
  Timer1->setInterval(300);
  // BitBtn6 is not switched where ticks change. The timer polls SelectedCount every 300 ms and
  // enables the button while at least one chart is ticked.
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
  connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
  // Meant for single ticks made by hand. Each signal recounts the whole list, so the passes over
  // all charts block it and count once at their end; otherwise changing 1000 items would mean 1000
  // counts of 1000 items.
  connect(CheckListBox1, &QListWidget::itemChanged, this, [this] { CheckListBox1ClickCheck(); });
  CompleteDesign();
}

void TWW_Standard_DB::showEvent(QShowEvent* e) {
  TAjustXYForm::showEvent(e);
  // A dialog can get further show events. Reading the bank again would throw away the ticks made
  // so far, so the work is done on the first one only.
  if (shown_) return;
  shown_ = true;
  FormShow();
  Timer1->start();
  // Called once directly, so that BitBtn6 is already disabled for an unticked list and not only
  // after the first interval.
  Timer1Timer();
}

void TWW_Standard_DB::FormShow() {
  setWindowTitle(U("Банк Данных"));
  findChild<QGroupBox*>("GroupBox1")->setTitle(U("Содержание Банка Данных"));
  findChild<QGroupBox*>("GroupBox2")->setTitle(U("Выбор Карт"));
  findChild<QGroupBox*>("GroupBox3")->setTitle(U("Критерий выбора"));
  BitBtn1->setText(U("Выбрать по крит."));
  BitBtn2->setText(U("Очистить по крит."));
  BitBtn3->setText(U("Выбрать всё"));
  BitBtn4->setText(U("Очистить всё"));
  BitBtn5->setText(U("Инверсия"));
  BitBtn6->setText(U("Взять выбранное"));
  BitBtn7->setText(U("Отмена"));

  // Row i of CheckListBox1 and bank_[i] are the same chart. BitBtn6Click relies on this, so both
  // are emptied and filled together, and neither may be sorted or shortened alone.
  CheckListBox1->clear();
  bank_.clear();
  FileResult read = FileResult::Ok();
  {
    ChartFilePass pass(true);
    std::vector<ChartDbEntry> entries;
    const std::filesystem::path name = std::filesystem::path(ProgramFolder()) / ChartBankFileName;
    read = ReadChartDbEntries(name, entries, pass.Report());
    const QSignalBlocker block(CheckListBox1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      pass.Step(i, entries.size());
      // A skipped entry is left out of both lists, which keeps the rows aligned: with entry 1 of
      // 0..2 not ok, entry 2 becomes row 1 and bank_[1].
      if (!entries[i].ok) continue;
      // Made whole before it joins the list, so that the list hears of it once.
      auto* item = new QListWidgetItem(Q(entries[i].record.AstName));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
      CheckListBox1->addItem(item);
      // Moved last, since the item above still takes its text from the record.
      bank_.push_back(std::move(entries[i].record));
    }
  }
  UpdateBankStatus();
  // Reported after listing, so charts that were read before a failure are shown and can be used.
  if (!read) ShowMessage(this, Q(read.message), windowTitle(), MessageButtons::Ok, MessageIcon::Error);
}

// Counts the ticks afresh instead of adjusting a number, so it is right after any kind of change.
// SelectedCount is what the timer reads, so each pass that changes ticks has to end here.
void TWW_Standard_DB::UpdateBankStatus() {
  StatusBar1Panel0->setText(QString(" %1 charts").arg(CheckListBox1->count()));
  int ticked = 0;
  for (int i = 0; i < CheckListBox1->count(); ++i)
    if (CheckListBox1->item(i)->checkState() == Qt::Checked) ++ticked;
  SelectedCount = ticked;
  StatusBar1Panel1->setText(QString(" %1 selected").arg(ticked));
}

// Works on copies: names and ticks are gathered from the list, changed by ApplyBankCategories and
// written back in one go. With no category ticked nothing matches, and the ticks return as they
// were.
void TWW_Standard_DB::ByCriteria(bool tick) {
  ChartFilePass pass(true);
  std::vector<std::string> lines;
  for (int i = 0; i < CheckListBox2->count(); ++i)
    if (CheckListBox2->item(i)->checkState() == Qt::Checked) lines.push_back(CheckListBox2->item(i)->text().toStdString());
  std::vector<std::string> names;
  std::vector<bool> ticks;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    names.push_back(CheckListBox1->item(i)->text().toStdString());
    ticks.push_back(CheckListBox1->item(i)->checkState() == Qt::Checked);
  }
  // This is the number of matching names, not of changed ticks: three matches of which two were
  // ticked already still give 3.
  const int count = ApplyBankCategories(names, ticks, lines, tick);
  {
    const QSignalBlocker block(CheckListBox1);
    for (int i = 0; i < CheckListBox1->count(); ++i) {
      pass.Step(static_cast<std::size_t>(i), names.size());
      CheckListBox1->item(i)->setCheckState(ticks[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    }
  }
  StatusBar1Panel2->setText(QString::number(count) +
                            (tick ? " charts selected by criteria" : " charts unselected by criteria"));
  UpdateBankStatus();
}

void TWW_Standard_DB::SetAll(int how) {
  ChartFilePass pass(true);
  {
    const QSignalBlocker block(CheckListBox1);
    for (int i = 0; i < CheckListBox1->count(); ++i) {
      pass.Step(static_cast<std::size_t>(i), static_cast<std::size_t>(CheckListBox1->count()));
      QListWidgetItem* item = CheckListBox1->item(i);
      // For -1 the new state is the opposite of the item's own; otherwise it is the same for each
      // item, on for 1 and off for 0.
      const bool on = how < 0 ? item->checkState() != Qt::Checked : how > 0;
      item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
  }
  UpdateBankStatus();
  // The count of the last pass by criteria no longer describes the ticks, so its panel is emptied.
  StatusBar1Panel2->clear();
}

void TWW_Standard_DB::BitBtn1Click() { ByCriteria(true); }
void TWW_Standard_DB::BitBtn2Click() { ByCriteria(false); }
void TWW_Standard_DB::BitBtn3Click() { SetAll(1); }
void TWW_Standard_DB::BitBtn4Click() { SetAll(0); }
void TWW_Standard_DB::BitBtn5Click() { SetAll(-1); }
void TWW_Standard_DB::CheckListBox1ClickCheck() { UpdateBankStatus(); }
void TWW_Standard_DB::Timer1Timer() { BitBtn6->setEnabled(SelectedCount != 0); }

void TWW_Standard_DB::BitBtn6Click() {
  // The records as they were listed, in file order.
  {
    ChartFilePass pass(true);
    // The only place that writes to result_, so cancelling leaves the caller's vector alone. The
    // second bound keeps the index inside bank_.
    for (int i = 0; i < CheckListBox1->count() && i < static_cast<int>(bank_.size()); ++i) {
      pass.Step(static_cast<std::size_t>(i), bank_.size());
      if (CheckListBox1->item(i)->checkState() == Qt::Checked) result_.push_back(bank_[static_cast<std::size_t>(i)]);
    }
  }
  accept();
}

bool SelectFromChartBank(std::vector<ChartDbRecord>& list, const QFont& font, QWidget* parent) {
  if (!ChartBankExists(ProgramFolder())) return false;
  // Collected apart from `list`, which is extended only after accept. Charts that `list` already
  // holds are kept and not compared with the new ones.
  std::vector<ChartDbRecord> chosen;
  TWW_Standard_DB dialog(chosen, parent);
  dialog.setFont(font);
  if (dialog.exec() != QDialog::Accepted) return false;
  list.insert(list.end(), chosen.begin(), chosen.end());
  return true;
}

}  // namespace orva
