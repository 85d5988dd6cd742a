// The record search dialog: the folder walk on its own thread, the find and the record lists.
#include "chartdata/gui/recordsearchdialog.h"

#include <chrono>
#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include "chartdata/chartdb.h"
#include "core/gui/dialogbuttons.h"
#include "chartdata/gui/chartfileprogress.h"
#include "chartdata/gui/folderlists.h"
#include "chartdata/recordsearch.h"
#include "core/gui/platform.h"

namespace orva {

namespace {

namespace fs = std::filesystem;

// Names as the file system has them are shown converted; the items keep their bytes.
QString Q(const std::string& s) { return ShownName(s); }
QString U(const char* s) { return QString::fromUtf8(s); }

// Files found by the walk reach the window at most this often.
constexpr auto BatchInterval = std::chrono::milliseconds(100);

// A colour with zero alpha gives an empty pixmap of the same 12 by 12 size, so unmarked files keep
// the icon's space and names do not shift when a mark appears.
QIcon Circle(const QColor& colour) {
  QPixmap pm(12, 12);
  pm.fill(Qt::transparent);
  if (colour.alpha() != 0) {
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour);
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, 10, 10));
  }
  return QIcon(pm);
}

}  // namespace

// The widgets are built and the start folder set before any signal is connected, so filling the
// lists here starts no walk; showEvent starts the first one.
TD_FindRecord::TD_FindRecord(const std::string& startFolder, QWidget* parent) : QDialog(parent) {
  setObjectName("D_FindRecord");
  setWindowTitle("Find Record");
  auto* outer = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  outer->addLayout(row, 1);

  // Left: where to look.
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName("GroupBox1");
  auto* left = new QVBoxLayout(GroupBox1);
  DriveComboBox1 = new TDriveComboBox(GroupBox1);
  DriveComboBox1->setObjectName("DriveComboBox1");
  DirectoryListBox1 = new TDirectoryListBox(GroupBox1);
  DirectoryListBox1->setObjectName("DirectoryListBox1");
  ListBox1 = new QListWidget(GroupBox1);
  ListBox1->setObjectName("ListBox1");
  // Full names in one tree begin alike, so a long one is cut at its start and the file name stays
  // visible.
  ListBox1->setTextElideMode(Qt::ElideLeft);
  auto* scanRow = new QHBoxLayout;
  BitBtn1 = new QPushButton(U("Сканировать"), GroupBox1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  BitBtn2 = new QPushButton(U("Стоп"), GroupBox1);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
  BitBtn2->setEnabled(false);
  Animate1 = new QProgressBar(GroupBox1);
  Animate1->setObjectName("Animate1");
  // An empty range makes Qt draw a busy bar without a percentage, as the number of folders to walk
  // is not known beforehand.
  Animate1->setRange(0, 0);
  Animate1->setTextVisible(false);
  Animate1->setFixedHeight(10);
  Animate1->setVisible(false);
  scanRow->addWidget(BitBtn1);
  scanRow->addWidget(BitBtn2);
  scanRow->addWidget(Animate1, 1);
  left->addWidget(DriveComboBox1);
  left->addWidget(DirectoryListBox1, 2);
  left->addLayout(scanRow);
  left->addWidget(ListBox1, 3);
  row->addWidget(GroupBox1, 3);

  // Right: what to look for, and the records of the chosen file.
  auto* right = new QVBoxLayout;
  GroupBox2 = new QGroupBox(this);
  GroupBox2->setObjectName("GroupBox2");
  auto* search = new QVBoxLayout(GroupBox2);
  Edit1 = new QLineEdit(GroupBox2);
  Edit1->setObjectName("Edit1");
  ComboBox1 = new QComboBox(GroupBox2);
  ComboBox1->setObjectName("ComboBox1");
  CheckBox1 = new QCheckBox("Case sensitive", GroupBox2);
  CheckBox1->setObjectName("CheckBox1");
  BitBtn3 = new QPushButton(GroupBox2);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn3->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  search->addWidget(Edit1);
  search->addWidget(ComboBox1);
  search->addWidget(CheckBox1);
  search->addWidget(BitBtn3);
  right->addWidget(GroupBox2);
  auto* recordsTitle = new QHBoxLayout;
  Panel2 = new QLabel(this);
  Panel2->setObjectName("Panel2");
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  recordsTitle->addWidget(Panel2, 1);
  recordsTitle->addWidget(SpeedButton1);
  right->addLayout(recordsTitle);
  ListBox2 = new QListWidget(this);
  ListBox2->setObjectName("ListBox2");
  // One line each: a list of a whole chart file is laid out at once, not item by item.
  ListBox2->setUniformItemSizes(true);
  right->addWidget(ListBox2, 1);
  row->addLayout(right, 2);

  {
    const OkCancelButtons buttons = AddOkCancelRow(this, outer, this, "OKBtn", "CancelBtn");
    OKBtn = buttons.ok;  // the default button; Enter in the search text finds instead (keyPressEvent)
    CancelBtn = buttons.cancel;
  }
  resize(760, 520);

  // SetDirectory changes nothing when it fails, so a start folder that is gone or cannot be listed
  // is replaced by the home folder.
  if (!DirectoryListBox1->SetDirectory(startFolder)) DirectoryListBox1->SetDirectory(QDir::homePath().toStdString());
  DriveComboBox1->SetDriveOf(DirectoryListBox1->Directory());
  GroupBox1->setTitle(Q(DirectoryListBox1->Directory()));

  connect(DriveComboBox1, &TDriveComboBox::driveChanged, this, [this] { DriveComboBox1Change(); });
  // Opening a folder walks it.
  connect(DirectoryListBox1, &TDirectoryListBox::directoryChanged, this, [this] { BitBtn1Click(); });
  connect(DirectoryListBox1, &QListWidget::currentRowChanged, this, [this] { DirectoryListBox1Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(ListBox2, &QListWidget::currentRowChanged, this, [this] { ListBox2Click(); });
  connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// Destroying a std::thread that is still joinable ends the program, so the walk is joined here
// too, for a dialog destroyed without passing through done.
TD_FindRecord::~TD_FindRecord() { StopScan(); }

void TD_FindRecord::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Show events can come more than once; without this check a later one would reset the search
  // mode and replace the file list with a new walk.
  if (shown_) return;
  shown_ = true;
  FormShow();
  // The folder is walked once, when the dialog first shows.
  BitBtn1Click();
}

void TD_FindRecord::FormShow() {
  setWindowTitle(U("Поиск записи"));
  GroupBox2->setTitle(U("Найти запись"));
  ComboBox1->clear();
  ComboBox1->addItems({U("Начинается с"), U("Содержит фрагмент с")});
  // The index of this box is handed on unchanged as the search mode, so the order of the two texts
  // must agree with the mode constants.
  ComboBox1->setCurrentIndex(SearchBeginsWith);
  BitBtn3->setText(U("Поиск"));
  Panel2->setText(U("Записи БД"));
  SpeedButton1->setText(U("Следующая"));
  Edit1->setFocus();
}

void TD_FindRecord::keyPressEvent(QKeyEvent* e) {
  // Enter finds in the search text, opens a folder in the folder list (that list's own), and
  // takes the chosen record anywhere else.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    QWidget* focus = focusWidget();
    if (focus == Edit1) {
      BitBtn3Click();
      return;
    }
    // Returning without the base class keeps QDialog from pressing the default OK button, which
    // would close the dialog while a folder is being opened.
    if (focus == DirectoryListBox1) return;
  }
  QDialog::keyPressEvent(e);
}

// Accepting, rejecting and closing the window all pass through here, so the thread has ended
// before exec returns. The lists are left as they are for Result to read.
void TD_FindRecord::done(int result) {
  StopScan();
  QDialog::done(result);
}

void TD_FindRecord::DriveComboBox1Change() {
  // A place that cannot be listed leaves the old folder, its file list and a walk still running
  // untouched.
  if (DirectoryListBox1->SetDirectory(DriveComboBox1->Drive())) BitBtn1Click();
}

// Selecting a folder changes only the title; the walk uses Directory(), which moves when the
// folder is opened.
void TD_FindRecord::DirectoryListBox1Click() {
  const std::string folder = DirectoryListBox1->ItemFolder(DirectoryListBox1->currentItem());
  GroupBox1->setTitle(Q(folder.empty() ? DirectoryListBox1->Directory() : folder));
}

// Ends the walk and waits for its thread. The wait cannot deadlock, because the thread only queues
// its results and never waits for the window. Batches still queued carry the old number: a walk
// started as 3 finds the counter at 4 and AddFiles ignores it. With no walk started, there is no
// flag to set and no thread to join.
void TD_FindRecord::StopScan() {
  if (stop_) stop_->store(true);
  if (worker_.joinable()) worker_.join();
  ++generation_;  // what the old walk still posts is dropped
  SetScanning(false);
}

void TD_FindRecord::SetScanning(bool on) {
  scanning_ = on;
  Animate1->setVisible(on);
  BitBtn2->setEnabled(on);
}

void TD_FindRecord::BitBtn1Click() {
  // This must come first: assigning a new thread to worker_ while the old one is joinable would
  // end the program, and the new walk must take the number raised here.
  StopScan();
  const std::string folder = DirectoryListBox1->Directory();
  GroupBox1->setTitle(Q(folder));
  ListBox1->clear();
  ListBox2->clear();
  recordNames_.clear();
  MatchedFiles.clear();
  SetScanning(true);
  // Each walk gets a flag of its own, so a stop meant for the last one cannot end the new one. The
  // thread's shared copy keeps the flag alive while the walk uses it.
  stop_ = std::make_shared<std::atomic<bool>>(false);
  const unsigned generation = generation_;
  auto stop = stop_;
  QPointer<TD_FindRecord> self(this);
  // The folder, the number and the walk function are copied in, so the thread reads no member that
  // the window may change meanwhile.
  worker_ = std::thread([this, self, folder, generation, stop, walk = Walk] {
    std::vector<std::string> found;
    std::size_t posted = 0;
    auto last = std::chrono::steady_clock::now();
    auto post = [&](bool finished, const std::string& error) {
      // Only files not sent before are copied: with 5 found and 3 posted, the batch holds the last
      // two. The window works on this copy and never on the vector the walk is still filling.
      std::vector<std::string> batch(found.begin() + static_cast<std::ptrdiff_t>(posted), found.end());
      posted = found.size();
      last = std::chrono::steady_clock::now();
      QMetaObject::invokeMethod(
          this,
          [self, generation, batch = std::move(batch), finished, error] {
            if (self) self->AddFiles(generation, batch, finished, error);
          },
          Qt::QueuedConnection);
    };
    ScanControl control;
    control.stop = stop.get();
    control.pump = [&] {
      // Files held back by the interval are not lost; they go out with a later call or with the
      // final post.
      if (found.size() > posted && std::chrono::steady_clock::now() - last >= BatchInterval) post(false, {});
    };
    const FileResult walked = walk(folder, found, control);
    // Sent even when no file is left over, because the finished flag is what makes AddFiles join
    // the thread and leave the scanning state.
    post(true, walked.message);
  });
}

// Unlike StopScan this neither waits nor raises the number, so the files found so far still arrive
// and the walk's last post ends the scan in the usual way.
void TD_FindRecord::BitBtn2Click() {
  if (stop_) stop_->store(true);
}

void TD_FindRecord::AddFiles(unsigned generation, const std::vector<std::string>& files, bool finished,
                             const std::string& error) {
  // Without this check a late batch would put files of the former folder into the new list, and
  // its finished flag would join the new walk and block the window until that ended.
  if (generation != generation_) return;
  const QIcon none = Circle(Qt::transparent);
  for (const std::string& f : files) {
    auto* item = new QListWidgetItem(none, Q(f), ListBox1);
    SetItemPath(item, f);
  }
  if (finished) {
    // The last post is the thread's final step, so this join waits only for it to return.
    if (worker_.joinable()) worker_.join();
    SetScanning(false);
    // A folder that cannot be listed at all is reported (a sub-folder is passed over).
    if (!error.empty()) ShowMessage(this, Q(error), windowTitle(), MessageButtons::Ok, MessageIcon::Warning);
  }
}

void TD_FindRecord::WaitForScan() {
  while (scanning_) {
    // The flag is cleared on this thread by the queued AddFiles call, so sleeping without handling
    // events would never end the loop.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

void TD_FindRecord::MarkFile(int row) {
  QListWidgetItem* item = ListBox1->item(row);
  if (item == nullptr) return;
  const bool matched = MatchedFiles.count(ItemPath(item)) != 0;
  // The transparent icon is set as well, which removes the mark of an earlier search.
  item->setIcon(Circle(matched ? QColor(Qt::red) : QColor(Qt::transparent)));
}

// Searches the files listed at this moment, marks those with a match and opens the first of them
// in list order. When nothing matches, the chosen file and record stay as they were.
void TD_FindRecord::BitBtn3Click() {
  Animate1->setVisible(true);
  MatchedFiles.clear();
  const std::string pattern = Edit1->text().toStdString();
  const int mode = ComboBox1->currentIndex();
  const bool caseSensitive = CheckBox1->isChecked();
  {
    // The share of the files looked through, each file counting as much as any other.
    ChartFilePass pass;
    const auto files = static_cast<std::size_t>(ListBox1->count());
    for (std::size_t i = 0; i < files; ++i) {
      const std::string file = ItemPath(ListBox1->item(static_cast<int>(i)));
      const auto withinFile = [&pass, i, files](std::size_t done, std::size_t total) {
        // Each file fills an equal part of the bar. With 4 files, file 1 at 50 of 200 gives 250 of
        // 800, about 31 percent; at its end 400 of 800 equals Step(2, 4), where the next file
        // begins.
        pass.Step(i * total + done, files * total);
      };
      pass.Step(i, files);
      if (FileHoldsMatchingRecord(file, pattern, mode, caseSensitive, withinFile)) MatchedFiles.insert(file);
    }
  }
  for (int i = 0; i < ListBox1->count(); ++i) MarkFile(i);
  ShowMessage(this, U("Найдено ") + QString::number(MatchedFiles.size()) + U(" файлов"), QString());
  // The bar is shared with the folder walk, so it stays visible while one is still running.
  if (!scanning_) Animate1->setVisible(false);
  if (MatchedFiles.empty()) return;
  for (int i = 0; i < ListBox1->count(); ++i) {
    if (MatchedFiles.count(ItemPath(ListBox1->item(i))) != 0) {
      // A new current row reads the file (ListBox1Click) by itself.
      if (ListBox1->currentRow() == i) ListBox1Click();
      else ListBox1->setCurrentRow(i);
      break;
    }
  }
}

// Reads the chosen file anew and fills recordNames_ and ListBox2 in step, so a row number is valid
// in both.
void TD_FindRecord::ListBox1Click() {
  ListBox2->clear();
  recordNames_.clear();
  QListWidgetItem* item = ListBox1->currentItem();
  if (item == nullptr) return;
  std::vector<ChartDbEntry> entries;
  {
    ChartFilePass pass;
    ReadChartDbEntries(ItemPath(item), entries, pass.Report());  // a file that does not read lists what it gave
  }
  for (const ChartDbEntry& e : entries) {
    // An unreadable entry still takes its place: in a file of A, an unreadable entry and B, B is
    // row 2 in both lists, and Result can return the row as the record's position in the file.
    recordNames_.push_back(e.ok ? e.record.AstName : std::string());
    ListBox2->addItem(e.ok ? QString::fromStdString(e.record.AstName) : U("<запись не читается>"));
  }
  const std::string pattern = Edit1->text().toStdString();
  // With no search text no record is chosen, and Result gives false until the user picks one.
  if (pattern.empty()) return;
  for (std::size_t i = 0; i < recordNames_.size(); ++i) {
    if (MatchesSearchText(pattern, recordNames_[i], ComboBox1->currentIndex(), CheckBox1->isChecked())) {
      ListBox2->setCurrentRow(static_cast<int>(i));
      break;
    }
  }
}

void TD_FindRecord::SpeedButton1Click() {
  const std::string pattern = Edit1->text().toStdString();
  const int current = ListBox2->currentRow();
  if (current < 0 || pattern.empty()) return;
  // The search starts below the current record and does not wrap round: from row 4 it tries 5
  // onwards, and with no further match the choice stays on row 4.
  for (std::size_t i = static_cast<std::size_t>(current) + 1; i < recordNames_.size(); ++i) {
    if (MatchesSearchText(pattern, recordNames_[i], ComboBox1->currentIndex(), CheckBox1->isChecked())) {
      ListBox2->setCurrentRow(static_cast<int>(i));
      return;
    }
  }
}

void TD_FindRecord::ListBox2Click() {
  QListWidgetItem* item = ListBox2->currentItem();
  ListBox2->setToolTip(item != nullptr ? item->text() : QString());
}

// The three outputs are written only when a file and a record are both chosen; otherwise the
// caller's values stay as they were.
bool TD_FindRecord::Result(std::string& directory, std::string& fileName, int& recordIndex) const {
  QListWidgetItem* file = ListBox1->currentItem();
  const int record = ListBox2->currentRow();
  if (file == nullptr || record < 0 || ListBox1->count() == 0 || ListBox2->count() == 0) return false;
  const fs::path path(ItemPath(file));
  directory = path.parent_path().string();
  // "/a/b.qvm" gives "/a/" and "b.qvm"; for a file in the root the parent is already "/" and gets
  // no second slash.
  if (directory.empty() || directory.back() != '/') directory += '/';
  fileName = path.filename().string();
  recordIndex = record;
  return true;
}

bool FindChartRecord(const QFont& font, const std::string& startFolder, std::string& directory,
                     std::string& fileName, int& recordIndex, QWidget* parent) {
  TD_FindRecord dialog(startFolder, parent);
  dialog.setFont(font);
  dialog.ListBox1->setFont(font);
  // The dialog object outlives exec, so its lists can still be read below. OK without a chosen
  // record ends in false, just as Cancel does.
  if (dialog.exec() != QDialog::Accepted) return false;
  return dialog.Result(directory, fileName, recordIndex);
}

}  // namespace orva
