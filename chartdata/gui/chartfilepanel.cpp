// The chart-file panel of the chart data dialog: choosing a chart file, its records, export into
// the fields, add, delete, a new file, the chart bank and the record search.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "chartdata/atlas.h"
#include "chartdata/favorites.h"
#include "chartdata/gui/chartbankdialog.h"
#include "chartdata/gui/chartdatadialog.h"
#include "chartdata/gui/chartfileprogress.h"
#include "chartdata/gui/folderlists.h"
#include "chartdata/gui/recordsearchdialog.h"
#include "chartdata/vurlink.h"
#include "core/conv.h"
#include "core/gui/pointerguide.h"
#include "core/gui/platform.h"
#include "core/settings.h"

namespace orva {

namespace {

namespace fs = std::filesystem;

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString U(const char* s) { return QString::fromUtf8(s); }
// A message, with the names it holds as a window shows them.
QString M(const std::string& message) { return ShownName(message); }

// With the error_code overload a path that cannot be examined counts as absent instead of
// throwing.
bool FileExists(const std::string& name) {
  std::error_code ec;
  return fs::exists(name, ec);
}

// The same entries in the same order (a chart file read twice).
bool SameEntries(const std::vector<ChartDbEntry>& a, const std::vector<ChartDbEntry>& b) {
  // Deletion goes by position, so the comparison is by position too: the same records in another
  // order are a difference.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Two entries that both could not be read count as the same, since there is no record to
    // compare; one readable and one unreadable entry at the same place is a difference.
    if (a[i].ok != b[i].ok) return false;
    if (a[i].ok && a[i].record != b[i].record) return false;
  }
  return true;
}

// What the record list holds of a file: every entry, the charts marked as loaded.
void MarkLoaded(std::vector<ChartDbEntry>& entries) {
  // LoadFile and the check before a deletion both pass their entries through here, so the mark
  // itself cannot make two readings of one file differ.
  for (ChartDbEntry& e : entries)
    if (e.ok) e.record.Loaded = 1;
}

}  // namespace

// Builds the widgets first, then fills the lists, and connects the signals last, so that filling
// them loads nothing. BitBtn2 and BitBtn3 are connected here but not made here, so they must exist
// before this runs.
void TDATA_DLG::BuildPanel() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(0, 2, 0, 0);
  row->setSpacing(6);

  auto* folders = new QVBoxLayout;
  folders->setSpacing(2);
  DriveComboBox1 = new TDriveComboBox(Panel1);
  DriveComboBox1->setObjectName("DriveComboBox1");
  DirectoryListBox1 = new TDirectoryListBox(Panel1);
  DirectoryListBox1->setObjectName("DirectoryListBox1");
  folders->addWidget(DriveComboBox1);
  folders->addWidget(DirectoryListBox1, 1);
  row->addLayout(folders, 3);

  auto* files = new QVBoxLayout;
  files->setSpacing(2);
  auto* filesTitle = new QLabel(U("Файлы БД"), Panel1);
  FileListBox1 = new TFileListBox(Panel1);
  FileListBox1->setObjectName("FileListBox1");
  filesTitle->setBuddy(FileListBox1);
  files->addWidget(filesTitle);
  files->addWidget(FileListBox1, 1);
  row->addLayout(files, 3);

  BitBtn1 = new QPushButton(Panel1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  BitBtn1->setToolTip("Export Record");
  BitBtn1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  BitBtn1->setFixedWidth(30);
  row->addWidget(BitBtn1);

  auto* records = new QVBoxLayout;
  records->setSpacing(2);
  auto* recordsTitle = new QHBoxLayout;
  auto* title = new QLabel(U("Записи БД"), Panel1);
  StaticText1 = new QLabel("0", Panel1);
  StaticText1->setObjectName("StaticText1");
  StaticText1->setStyleSheet("color: #c00000;");
  recordsTitle->addWidget(title);
  recordsTitle->addStretch(1);
  recordsTitle->addWidget(StaticText1);
  ListBox1 = new QListWidget(Panel1);
  ListBox1->setObjectName("ListBox1");
  // One line each: a list of a whole chart file is laid out at once, not item by item.
  ListBox1->setUniformItemSizes(true);
  // Several records can be selected for deletion, while export and the tooltip go by the current
  // row alone.
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  title->setBuddy(ListBox1);
  records->addLayout(recordsTitle);
  records->addWidget(ListBox1, 1);
  row->addLayout(records, 4);

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(3);
  BitBtn6 = new QPushButton(U("Поиск"), Panel1);
  BitBtn6->setObjectName("BitBtn6");
  BitBtn6->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  BitBtn9 = new QPushButton(U("Банк Данных"), Panel1);
  BitBtn9->setObjectName("BitBtn9");
  BitBtn11 = new QPushButton(U("Удалить"), Panel1);
  BitBtn11->setObjectName("BitBtn11");
  BitBtn11->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  Animate1 = new QProgressBar(Panel1);
  Animate1->setObjectName("Animate1");
  Animate1->setRange(0, 0);  // busy
  Animate1->setTextVisible(false);
  Animate1->setFixedHeight(10);
  Animate1->setVisible(false);
  buttons->addWidget(BitBtn6);
  buttons->addWidget(BitBtn9);
  buttons->addWidget(BitBtn11);
  buttons->addStretch(1);
  buttons->addWidget(Animate1);
  row->addLayout(buttons);

  // SetDirectory of the folder list emits no signal, so the place and the file list are brought
  // into step by hand, in the same order as in DirectoryOutline1Change.
  DirectoryListBox1->SetDirectory(ProgramFolder());
  DriveComboBox1->SetDriveOf(DirectoryListBox1->Directory());
  FileListBox1->SetDirectory(DirectoryListBox1->Directory());

  connect(DriveComboBox1, &TDriveComboBox::driveChanged, this, [this] { DriveComboBox1Change(); });
  connect(DirectoryListBox1, &TDirectoryListBox::directoryChanged, this, [this] { DirectoryOutline1Change(); });
  // A click loads the file, and so does a move by the keyboard (a mouse press is followed by the
  // click, which loads it once).
  connect(FileListBox1, &QListWidget::itemClicked, this, [this] { FileListBox1Click(); });
  // With a mouse button down the row change is left to itemClicked. A row of -1, as when the list
  // is emptied, loads nothing. A row set by the program looks like a keyboard move here, which is
  // why OpenChartFile blocks the signals.
  connect(FileListBox1, &QListWidget::currentRowChanged, this, [this](int r) {
    if (r >= 0 && QApplication::mouseButtons() == Qt::NoButton) FileListBox1Click();
  });
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
  connect(BitBtn9, &QPushButton::clicked, this, [this] { BitBtn9Click(); });
  connect(BitBtn11, &QPushButton::clicked, this, [this] { BitBtn11Click(); });
}

void TDATA_DLG::CheckBox1Click() {
  const bool on = CheckBox1->isChecked();
  // Height of the window with and without the panel, at a scale of 100 percent. The product is
  // formed before the integer division: at 125 percent the open window gets 126 * 514 / 100 = 647
  // and the closed one 126 * 320 / 100 = 403.
  int height = on ? 514 : 320;
  const int percent = CurrentSettings()->ScalePercent;
  if (percent != 100) height = (percent + 1) * height / 100;
  Panel1->setVisible(on);
  Panel7->setVisible(WriteFlag && on);
  // The layout must take in the panels just shown or hidden before the resize; otherwise the old
  // minimum height could still hold the window open.
  if (layout() != nullptr) layout()->activate();
  resize(width(), height);
}

void TDATA_DLG::FormShow() {
  BitBtn4->setText(U("Сейчас"));
  BitBtn5->setEnabled(AtlasAvailable());
  BitBtn8->setEnabled(FileExists(ProgramFolder() + VurProgramName));
  // The panel's place of the last opening; whatever of it no longer exists is passed over.
  const SettingsPtr s = CurrentSettings();
  // The saved drive serves only as a mark that a place was kept: FormClose writes '/' there, and a
  // blank or a zero character means there is nothing to restore. The folder and file come from the
  // other two settings.
  if (s->D_Data_SaveDrive != ' ' && s->D_Data_SaveDrive != '\0') {
    // No report here: a file that cannot be read in full should not greet the user with a message
    // when the dialog opens.
    OpenChartFile(s->D_Data_SaveDirectory, s->D_Data_SaveFileN, false);
    const int index = s->D_Data_ListBox1ItemIndex;
    // The file may have shrunk since the index was saved. With 10 records a saved 12 gives -1, no
    // current row, while a saved 9 is still taken.
    ListBox1->setCurrentRow(index >= 0 && index < ListBox1->count() ? index : -1);
  }
}

void TDATA_DLG::FormClose() {
  // The widgets are read before the settings are updated, so the update works on plain copies. An
  // index of -1 is saved when no record is current.
  const std::string directory = DirectoryListBox1->Directory();
  const std::string file = FileListBox1->FileName();
  const int index = ListBox1->currentRow();
  UpdateSettings([&](Settings& s) {
    s.D_Data_SaveDrive = '/';  // a place is kept: the folder holds all of it
    s.D_Data_SaveDirectory = directory;
    s.D_Data_SaveFileN = file;
    s.D_Data_ListBox1ItemIndex = index;
  });
  ClearRecordList();
}

void TDATA_DLG::DriveComboBox1Change() {
  // A place that cannot be opened leaves the folder and file lists as they are. On success the
  // rest must be called here, since SetDirectory does not announce the change itself.
  if (DirectoryListBox1->SetDirectory(DriveComboBox1->Drive())) DirectoryOutline1Change();
}

// Follows a folder that the folder list has already taken. Setting the place from here starts no
// loop, because the combo box reports only a choice made by the user. The record list is left
// alone and may go on showing the file of the previous folder; ListMirrorsChosenFile tells that
// case apart.
void TDATA_DLG::DirectoryOutline1Change() {
  DriveComboBox1->SetDriveOf(DirectoryListBox1->Directory());
  FileListBox1->SetDirectory(DirectoryListBox1->Directory());
}

void TDATA_DLG::OpenChartFile(const std::string& folder, const std::string& file, bool report) {
  if (DirectoryListBox1->SetDirectory(folder)) DirectoryOutline1Change();
  {
    // Selecting the file would otherwise run FileListBox1Click through currentRowChanged, reading
    // the file twice and reporting errors even when `report` is false.
    const QSignalBlocker block(FileListBox1);
    FileListBox1->SetFileName(file);
  }
  LoadFile(report);
}

// True only when the list holds a complete reading of the file now chosen. It is false after a
// reading that failed, after charts taken from the bank, and after a change of folder, when no
// file is chosen yet. Deletion depends on it, because list rows are used as positions in the file.
bool TDATA_DLG::ListMirrorsChosenFile() const {
  return !MirroredFile.empty() && MirroredFile == FileListBox1->FileName();
}

// Empties the records but not the rows of ListBox1, so until FillRecordList runs a row may have no
// record behind it. Code that indexes RecordList by row must check the range.
void TDATA_DLG::ClearRecordList() {
  RecordList.clear();
  MirroredFile.clear();
}

// Rebuilds the rows from RecordList, one row for each entry, unreadable ones included, so that row
// i is always entry i. An `index` outside the list, such as -1, leaves no current row.
void TDATA_DLG::FillRecordList(int index) {
  // Clearing and refilling would fire currentRowChanged on the way; ListBox1Click is called once
  // at the end instead.
  const QSignalBlocker block(ListBox1);
  ListBox1->clear();
  QStringList names;
  names.reserve(static_cast<qsizetype>(RecordList.size()));
  {
    ChartFilePass pass;
    for (const ChartDbEntry& e : RecordList) {
      // The names gathered so far are the steps done. A step may let timers run, so RecordList
      // must not be changed by them during this loop.
      pass.Step(static_cast<std::size_t>(names.size()), RecordList.size());
      names.push_back(e.ok ? Q(e.record.AstName) : U("<запись не читается>"));
    }
  }
  ListBox1->addItems(names);
  if (index >= 0 && index < ListBox1->count()) ListBox1->setCurrentRow(index);
  StaticText1->setText(QString::number(RecordList.size()));
  ListBox1Click();
}

void TDATA_DLG::FileListBox1Click() { LoadFile(true); }

// Reads the chosen file into RecordList and shows it. The old records go first, so a file of no
// chart kind ends with an empty list. `report` decides only whether a failure is told to the user;
// the records read before it are shown either way.
void TDATA_DLG::LoadFile(bool report) {
  ClearRecordList();
  const std::string file = FileListBox1->FileName();
  if (ChartDbFileKind(file) == ChartDbKind::None) {
    FillRecordList(-1);
    return;
  }
  Animate1->setVisible(true);
  FileResult read = FileResult::Ok();
  {
    // One pass spans both the reading and the filling of the list, so they share one progress
    // window. The block ends before the message, so that window is closed by then.
    ChartFilePass pass;
    std::vector<ChartDbEntry> entries;
    read = ReadChartDbEntries(file, entries, pass.Report());
    MarkLoaded(entries);
    RecordList = std::move(entries);
    // Only a complete reading makes the list a mirror of the file; after a partial one the records
    // can be viewed and exported, but not deleted.
    if (read) MirroredFile = file;
    FillRecordList(0);
  }
  Animate1->setVisible(false);
  if (!read && report)
    ShowMessage(this, M(read.message) + U("\nПоказаны записи, прочитанные до ошибки."), windowTitle(),
                MessageButtons::Ok, MessageIcon::Warning);
}

// Shows the current record's name as the tooltip. Without a valid row, or on an unreadable entry,
// the tooltip is emptied so that the last name does not linger.
void TDATA_DLG::ListBox1Click() {
  const int row = ListBox1->currentRow();
  const bool valid = row >= 0 && row < static_cast<int>(RecordList.size());
  ListBox1->setToolTip(valid && RecordList[static_cast<std::size_t>(row)].ok
                           ? Q(RecordList[static_cast<std::size_t>(row)].record.AstName)
                           : QString());
}

void TDATA_DLG::BitBtn1Click() {
  const int row = ListBox1->currentRow();
  if (row < 0 || row >= static_cast<int>(RecordList.size())) return;
  const ChartDbEntry& e = RecordList[static_cast<std::size_t>(row)];
  // An unreadable entry has a row but no usable record, so it only beeps. The timer disables the
  // button for it, but a double click on the row still comes here.
  if (!e.ok) {
    MessageBeep(0);
    return;
  }
  MomentRecord m;
  DbRecordToMoment(e.record, m);
  ShowChart(m, e.record.AstName, e.record.Address);
}

void TDATA_DLG::BitBtn2Click() {
  const std::string file = FileListBox1->FileName();
  // Nothing is written until a file is chosen, the fields pass their check and writing to that
  // file is permitted.
  if (file.empty() || !CheckFields()) return;
  if (const FileResult may = ChartFilePanelMayWrite(file, ProgramFolder()); !may) {
    ShowMessage(this, M(may.message), windowTitle(), MessageButtons::Ok, MessageIcon::Warning);
    return;
  }
  FileResult added = FileResult::Ok();
  {
    ChartFilePass pass;
    // The record goes behind what the file holds now, whatever the list shows.
    added = AppendChartDbRecord(file, FieldsToDbRecord(), pass.Report());
    // Reading again inside the pass keeps the append and the reload under one progress window, and
    // makes the list mirror the file with the new record.
    if (added) LoadFile(true);
  }
  if (!added) {
    ShowMessage(this, M(added.message), windowTitle(), MessageButtons::Ok, MessageIcon::Error);
    // The list is brought back to what the file holds after the failed append. The user has just
    // had a message, so the reload stays silent.
    LoadFile(false);
  }
}

void TDATA_DLG::BitBtn3Click() {
  FileDialogRequest request;
  request.caption = U("Новая БД");
  request.folder = Q(ProgramFolder());
  request.filter = "Quenvarium (*.qvm);;Orvantis Windows (*.wdd);;Dorbelnix (*.tsj);;Orvantis Dos (*.ddd)";
  request.defaultSuffix = "WDD";
  request.confirmOverwrite = false;  // a new file is never made over an existing one
  const QString chosen = CurrentPlatform().SaveFileName(this, request);
  if (chosen.isEmpty()) return;
  const std::string name = chosen.toStdString();
  if (const FileResult may = ChartFilePanelMayWrite(name, ProgramFolder()); !may) {
    ShowMessage(this, M(may.message), windowTitle(), MessageButtons::Ok, MessageIcon::Warning);
    return;
  }
  if (ChartDbFileKind(name) == ChartDbKind::None) {
    ShowMessage(this,
                U("Файл БД должен иметь расширение .qvm, .wdd, .tsj или .ddd; файл \"") + chosen +
                    U("\" не создан."),
                windowTitle(), MessageButtons::Ok, MessageIcon::Warning);
    return;
  }
  // O_EXCL makes the test for an existing file and the creation a single step, so a file that
  // appears after the dialog was closed is refused, not emptied. The new file has no bytes; the
  // mode 0666 is cut down by the process's umask.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // errno is read at once, before another call can overwrite it.
    const QString why = errno == EEXIST ? U("такой файл уже есть, он оставлен как есть; новой БД нужно новое имя")
                                        : Q(std::strerror(errno));
    ShowMessage(this, U("Новая БД \"") + chosen + U("\" не создана: ") + why, windowTitle(), MessageButtons::Ok,
                MessageIcon::Warning);
    return;
  }
  ::close(fd);
  OpenChartFile(fs::path(name).parent_path().string(), name, true);
}

void TDATA_DLG::BitBtn11Click() {
  if (!ListMirrorsChosenFile()) return;
  const std::string file = FileListBox1->FileName();
  // Collected from the top row down, so the positions are in ascending order and count from 0.
  std::vector<int> positions;
  for (int i = 0; i < ListBox1->count(); ++i)
    if (ListBox1->item(i)->isSelected()) positions.push_back(i);
  // With nothing selected no permission is asked and no question shown; the click then only
  // rereads the file.
  const FileResult may = positions.empty() ? FileResult::Ok() : ChartFilePanelMayWrite(file, ProgramFolder());
  if (!may) {
    ShowMessage(this, M(may.message), windowTitle(), MessageButtons::Ok, MessageIcon::Warning);
  } else if (!positions.empty() &&
             ShowMessage(this, QString("Do you want delete %1 charts").arg(positions.size()), QString(),
                         MessageButtons::YesNo) == MessageResult::Yes) {
    QString problem;
    MessageIcon icon = MessageIcon::Warning;
    {
      ChartFilePass pass;
      // Positions are those of the list; the file must still hold what the list shows.
      std::vector<ChartDbEntry> now;
      // Another program may have changed the file since it was listed. If a record had been put in
      // front, position 3 would now be another chart, so any difference or read error cancels the
      // whole deletion.
      const FileResult read = ReadChartDbEntries(file, now, pass.Report());
      MarkLoaded(now);
      if (!read || !SameEntries(now, RecordList)) {
        problem = U("Файл \"") + M(file) + U("\" изменился после чтения; ничего не удалено.");
      } else {
        Animate1->setVisible(true);
        const FileResult deleted = DeleteChartDbRecords(file, positions, pass.Report());
        Animate1->setVisible(false);
        if (!deleted) {
          problem = M(deleted.message);
          icon = MessageIcon::Error;
        }
      }
      // Success reloads here, before the pass ends. A problem is shown after the block, when the
      // progress window is closed.
      if (problem.isEmpty()) {
        LoadFile(true);  // under the same progress window
        return;
      }
    }
    ShowMessage(this, problem, windowTitle(), MessageButtons::Ok, icon);
  }
  // Reached after a refusal, a "No" or a problem as well; the reload puts the current row back on
  // the first record.
  LoadFile(true);
}

// Fills the list with charts picked in the bank. They belong to no chosen file: MirroredFile stays
// empty, so Delete is disabled for them although a file may still be selected beside them.
void TDATA_DLG::BitBtn9Click() {
  ClearRecordList();
  std::vector<ChartDbRecord> chosen;
  SelectFromChartBank(chosen, font(), this);
  for (ChartDbRecord& r : chosen) RecordList.push_back({std::move(r), true});
  FillRecordList(-1);
}

void TDATA_DLG::BitBtn6Click() {
  std::string directory, file;
  int index = -1;
  if (!FindChartRecord(font(), DirectoryListBox1->Directory(), directory, file, index, this)) return;
  // The two parts are joined without a separator, so `directory` has to bring its own at the end.
  OpenChartFile(directory, directory + file, true);
  QCoreApplication::processEvents();
  if (index >= 0 && index < ListBox1->count()) {
    // The load has already selected the first record. It is cleared so that the found record alone
    // is selected, since Delete takes every selected row.
    ListBox1->clearSelection();
    ListBox1->setCurrentRow(index);
  }
  ListBox1->setFocus();
  QCoreApplication::processEvents();
  GlideCursorTo(nullptr, ListBox1);
}

void TDATA_DLG::GlideCursorTo(QWidget* control, QWidget* target) {
  if (target == nullptr) return;
  GlidePointerTo(control, target, 60);
}

// Sets the state of the controls afresh on each tick, so the other methods need not do it after
// every change. It can also run while a long pass lets timers through, when the rows and
// RecordList may not match; hence the range check.
void TDATA_DLG::Timer1Timer() {
  const int row = ListBox1->currentRow();
  const bool current = row >= 0 && row < static_cast<int>(RecordList.size());
  BitBtn1->setEnabled(current && RecordList[static_cast<std::size_t>(row)].ok);
  BitBtn2->setEnabled(!FileListBox1->FileName().empty());
  // The two half-day buttons apply only with the first entry of ComboBox2.
  const bool twelve = ComboBox2->currentIndex() == 0;
  RadioButton_am->setEnabled(twelve);
  RadioButton_pm->setEnabled(twelve);
  Shape1->setVisible(FileExists(NotesFile()));
  BitBtn9->setEnabled(ChartBankExists(ProgramFolder()));
  BitBtn11->setEnabled(current && ListMirrorsChosenFile());
}

}  // namespace orva
