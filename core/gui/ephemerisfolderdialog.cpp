// The outside ephemeris folder dialog and the folder search.
#include "core/gui/ephemerisfolderdialog.h"

#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/conv.h"
#include "core/gui/dialogbuttons.h"
#include "core/gui/platform.h"
#include "core/gui/pointerguide.h"
#include "core/settings.h"
#include "core/swehook.h"
#include "core/timescale.h"

namespace orva {

namespace {

constexpr std::size_t FolderMax = 81;  // characters of a folder setting

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A folder passes when the library can compute a position from it for 1 January 1950; the values
// themselves are dropped. The Swiss Ephemeris needs a data file for Chiron, unlike the main
// planets, which it can also compute without files.
bool TestWithLibrary(const std::string& folder) {
  LibraryBodyValues values{};
  // Body 15 of the library is Chiron.
  return LibraryBodyPosition(folder.c_str(), "", 15, DateToCenturies(1950, 1, 1, 0.0), values);
}

// Where a search may start: the file system's root, the home folder and the mounted volumes.
QStringList SearchRoots() {
  QStringList roots{QDir::rootPath(), QDir::homePath()};
  // The root is normally a mounted volume as well, so paths already in the list are skipped.
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath())) roots << volume.rootPath();
  return roots;
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Avoids a double slash below the root: "/" and "usr" give "/usr".
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Walks the tree depth first and reports each folder before its contents: with b and c inside a,
// the order is a, a/b, everything below a/b, then a/c. The stop test is asked again after each
// subfolder's visit, because the callback may be what raises it.
void SearchFolderTree(const std::filesystem::path& root, const std::function<bool()>& stopped,
                      const std::function<void(const std::string& folder)>& visit) {
  namespace fs = std::filesystem;
  if (stopped()) return;
  std::error_code ec;
  // The error-code overloads make a missing or unreadable root end the walk quietly instead of
  // throwing.
  if (!fs::is_directory(root, ec)) return;
  visit(root.string());
  // Listings still open, deepest last: the walk needs no recursion however deep the tree.
  std::vector<fs::directory_iterator> open;
  fs::directory_iterator first(root, fs::directory_options::skip_permission_denied, ec);
  if (ec) return;
  open.push_back(std::move(first));
  while (!open.empty() && !stopped()) {
    // This reference points into the vector, and the push_back at the end of the loop may move the
    // elements. All work on the iterator is therefore finished before then.
    fs::directory_iterator& it = open.back();
    // A default-constructed iterator is the end marker: this listing is used up, and the walk goes
    // back to its parent folder.
    if (it == fs::directory_iterator()) {
      open.pop_back();
      continue;
    }
    // Copied, because advancing the iterator replaces the entry it refers to.
    const fs::directory_entry entry = *it;
    it.increment(ec);
    if (ec) {
      // Turned into the end marker, the listing is popped on the next round and the walk continues
      // with the parent.
      it = fs::directory_iterator();  // the rest of this listing cannot be read
      ec.clear();
    }
    std::error_code kind;
    // Symbolic links are not followed, so a link to a folder higher up cannot make the walk
    // endless.
    if (entry.is_symlink(kind) || !entry.is_directory(kind)) continue;
    const std::string name = entry.path().filename().string();
    if (name == "." || name == "..") continue;
    visit(JoinPath(entry.path().parent_path().string(), name));
    if (stopped()) break;
    fs::directory_iterator sub(entry.path(), fs::directory_options::skip_permission_denied, kind);
    // A subfolder that cannot be opened has already been visited; it is just not entered.
    if (!kind) open.push_back(std::move(sub));
  }
}

// Builds the widgets in code, then fills and scales them. FolderTest starts as the library test;
// the test buttons and the search both go through this member, and if it is empty every folder
// counts as wrong.
TWW_Swess::TWW_Swess(QWidget* parent)
    : TAjustXYForm(parent), LibraryAvailable(ExternalEphemerisAvailable()), FolderTest(TestWithLibrary) {
  setObjectName("WW_Swess");
  setWindowTitle("Swiss Ephemeris");
  resize(537, 429);

  auto* outer = new QVBoxLayout(this);
  Panel1 = new QLabel(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setMinimumHeight(28);
  outer->addWidget(Panel1);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  outer->addWidget(ComboBox1);

  auto* folders = new QGridLayout;
  outer->addLayout(folders);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  BitBtn3 = new QPushButton(this);
  BitBtn3->setObjectName("BitBtn3");
  Label3 = new QLabel(this);
  Label3->setObjectName("Label3");
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName("Edit2");
  BitBtn7 = new QPushButton(this);
  BitBtn7->setObjectName("BitBtn7");
  BitBtn8 = new QPushButton("Clear", this);
  BitBtn8->setObjectName("BitBtn8");
  folders->addWidget(Label1, 0, 0, 1, 3);
  folders->addWidget(Edit1, 1, 0);
  folders->addWidget(BitBtn3, 1, 1);
  folders->addWidget(Label3, 2, 0, 1, 3);
  folders->addWidget(Edit2, 3, 0);
  folders->addWidget(BitBtn7, 3, 1);
  folders->addWidget(BitBtn8, 3, 2);
  folders->setColumnStretch(0, 1);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName("GroupBox1");
  outer->addWidget(GroupBox1, 1);
  auto* search = new QGridLayout(GroupBox1);
  ListBox1 = new QListWidget(GroupBox1);
  ListBox1->setObjectName("ListBox1");
  // Hidden until the first search; Timer1Timer also reads this visibility to decide whether the
  // two buttons that take over a folder are shown.
  ListBox1->setVisible(false);
  Label2 = new QLabel(GroupBox1);
  Label2->setObjectName("Label2");
  DriveComboBox1 = new QComboBox(GroupBox1);
  DriveComboBox1->setObjectName("DriveComboBox1");
  DriveComboBox1->addItems(SearchRoots());
  BitBtn4 = new QPushButton(GroupBox1);
  BitBtn4->setObjectName("BitBtn4");
  BitBtn5 = new QPushButton(GroupBox1);
  BitBtn5->setObjectName("BitBtn5");
  BitBtn6 = new QPushButton(GroupBox1);
  BitBtn6->setObjectName("BitBtn6");
  BitBtn9 = new QPushButton(GroupBox1);
  BitBtn9->setObjectName("BitBtn9");
  search->addWidget(ListBox1, 0, 0, 6, 1);
  search->addWidget(Label2, 0, 1);
  search->addWidget(DriveComboBox1, 1, 1);
  search->addWidget(BitBtn4, 2, 1);
  search->addWidget(BitBtn5, 3, 1);
  search->addWidget(BitBtn6, 4, 1);
  search->addWidget(BitBtn9, 5, 1);
  search->setColumnStretch(0, 1);
  search->setRowStretch(6, 1);

  const OkCancelButtons buttons = AddOkCancelRow(this, outer, this);
  BitBtn1 = buttons.ok;
  BitBtn2 = buttons.cancel;
  // AddOkCancelRow has made OK the default button; this dialog takes that back.
  BitBtn1->setDefault(false);
  StatusBar1 = new QLabel(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setFrameShape(QFrame::Panel);
  StatusBar1->setFrameShadow(QFrame::Sunken);
  outer->addWidget(StatusBar1);

  Timer1 = new QTimer(this);
  // The button states are polled about three times a second, so a change of the list's current row
  // needs no signal of its own.
  Timer1->setInterval(300);
  connect(Timer1, &QTimer::timeout, this, &TWW_Swess::Timer1Timer);
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    // Saves the settings before accept closes the dialog.
    BitBtn1Click();
    accept();
  });
  connect(BitBtn3, &QPushButton::clicked, this, &TWW_Swess::BitBtn3Click);
  connect(BitBtn7, &QPushButton::clicked, this, &TWW_Swess::BitBtn7Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TWW_Swess::BitBtn4Click);
  connect(BitBtn5, &QPushButton::clicked, this, &TWW_Swess::BitBtn5Click);
  connect(BitBtn6, &QPushButton::clicked, this, &TWW_Swess::BitBtn6Click);
  connect(BitBtn9, &QPushButton::clicked, this, &TWW_Swess::BitBtn9Click);
  connect(BitBtn8, &QPushButton::clicked, this, &TWW_Swess::BitBtn8Click);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { BitBtn6Click(); });
  // Needs all widgets in place, since it sets their texts and states. CompleteDesign follows so
  // that it scales the finished form.
  FormCreate();
  CompleteDesign();
  Timer1->start();
}

// Raises the same stop flag that the folder walk tests.
TWW_Swess::~TWW_Swess() { searchStopped_ = true; }

void TWW_Swess::FormCreate() {
  Label1->setText(QString::fromUtf8("Swiss Ephemeris директория"));
  Label3->setText(QString::fromUtf8("Swiss Ephemeris доп. директория"));
  ComboBox1->addItems({QString::fromUtf8("Не используем"), QString::fromUtf8("Используем только для Плутона"),
                       QString::fromUtf8("Используем")});
  BitBtn3->setText(QString::fromUtf8("Тестируем"));
  BitBtn7->setText(QString::fromUtf8("Тестируем"));
  Label2->setText(QString::fromUtf8("Дисковод"));
  BitBtn4->setText(QString::fromUtf8("Найти директорию"));
  BitBtn5->setText(QString::fromUtf8("Прервать поиск"));
  BitBtn6->setText(QString::fromUtf8("Установить эту директорию"));
  BitBtn9->setText(QString::fromUtf8("Установить как доп. директорию"));
  // Without the library the mode, the main folder with its test, and OK are disabled. Cancel and
  // the additional folder's controls are not in this list.
  for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Label1),
                     static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(BitBtn3),
                     static_cast<QWidget*>(ComboBox1)})
    w->setEnabled(LibraryAvailable);
  Panel1->setText(LibraryAvailable ? QString() : QString("It's impossible to use Swiss Ephemeris"));
  const SettingsPtr s = CurrentSettings();
  // A stored mode outside 0 to 2 shows as no selection, and BitBtn1Click then leaves the stored
  // value as it is.
  ComboBox1->setCurrentIndex(s->LibraryMode >= 0 && s->LibraryMode <= 2 ? s->LibraryMode : -1);
  Edit1->setText(Q(s->LibraryPath[0]));
  Edit2->setText(Q(s->LibraryPath[1]));
  // While this is set TestEphemerisFolder does nothing; BitBtn4Click clears it for the length of a
  // search.
  searchStopped_ = true;
}

void TWW_Swess::showEvent(QShowEvent* e) {
  TAjustXYForm::showEvent(e);
  // Sets the button states at once instead of at the first timer tick.
  Timer1Timer();
}

// Both accept and reject end here, so a search is told to stop however the dialog is closed.
void TWW_Swess::done(int r) {
  // A search running inside the find button ends at its next folder.
  searchStopped_ = true;
  TAjustXYForm::done(r);
}

void TWW_Swess::Timer1Timer() {
  BitBtn5->setVisible(searching_);
  BitBtn4->setEnabled(!searching_ && LibraryAvailable);
  // A folder can be taken over only from a visible list with a current row; a list that was never
  // shown counts as no choice.
  const bool picked = ListBox1->isVisible() && ListBox1->currentRow() >= 0;
  BitBtn6->setVisible(picked);
  BitBtn9->setVisible(picked);
}

void TWW_Swess::BitBtn1Click() {
  // The fields are read before the update, so the callback works on plain values and not on
  // widgets.
  const std::string main = Utf8Truncate(Edit1->text().toStdString(), FolderMax);
  const std::string add = Utf8Truncate(Edit2->text().toStdString(), FolderMax);
  const int mode = ComboBox1->currentIndex();
  UpdateSettings([&](Settings& s) {
    // The index is -1 when nothing is selected.
    if (mode >= 0) s.LibraryMode = mode;
    s.LibraryPath[0] = main;
    s.LibraryPath[1] = add;
  });
}

// Shared by both test buttons; it checks the text as typed, and nothing is saved.
void TWW_Swess::CheckFolder(const QString& folder) {
  const bool ok = FolderTest && FolderTest(folder.toStdString());
  ShowMessage(this, ok ? QString::fromUtf8("Директория задана верно!") : QString::fromUtf8("Директория задана неверно!"),
              QString());
}

void TWW_Swess::BitBtn3Click() { CheckFolder(Edit1->text()); }
void TWW_Swess::BitBtn7Click() { CheckFolder(Edit2->text()); }

// Called by the walk for each folder: shows it in the status line and lists it if it passes the
// test.
void TWW_Swess::TestEphemerisFolder(const std::string& folder) {
  if (searchStopped_) return;
  StatusBar1->setText(Q(folder));
  if (FolderTest && FolderTest(folder)) ListBox1->addItem(Q(folder));
  // The search runs in the window's own thread, so this call is what keeps the dialog painting and
  // lets the stop button or a close take effect. Either one sets searchStopped_, which the walk
  // tests right after this returns.
  QApplication::processEvents();
}

// Joins the general walk to this dialog: the stop flag is read afresh at each test, and each
// folder goes to TestEphemerisFolder.
void TWW_Swess::SearchEphemerisFolders(const std::string& folder) {
  SearchFolderTree(std::filesystem::path(folder), [this] { return searchStopped_; },
                   [this](const std::string& f) { TestEphemerisFolder(f); });
}

void TWW_Swess::BitBtn4Click() {
  // The search lets window messages run: a second press must not start a search inside it.
  if (searching_) return;
  searching_ = true;
  // Must be cleared before the walk, which would otherwise return without visiting anything.
  searchStopped_ = false;
  // Shows the stop button and disables the find button now, without waiting for the timer.
  Timer1Timer();
  ListBox1->setVisible(true);
  ListBox1->clear();
  SearchEphemerisFolders(DriveComboBox1->currentText().toStdString());
  // The user may have closed the dialog while the search was handling events. The results are then
  // of no use, and the pointer is left where it is.
  const bool closed = !isVisible();
  // Set after a completed walk too, so both flags are back in their idle state before the buttons
  // are refreshed.
  searchStopped_ = true;
  searching_ = false;
  Timer1Timer();
  if (!closed && ListBox1->count() > 0) {
    GlidePointerTo(nullptr, ListBox1);
    ShowPointerNote(QString::fromUtf8("Выбор директории"));
  }
}

// Only raises the flag; BitBtn4Click is still running further up the call stack and does the
// tidying when the walk returns.
void TWW_Swess::BitBtn5Click() { searchStopped_ = true; }

void TWW_Swess::BitBtn6Click() {
  // Changes the edit field alone; the setting is written when OK is pressed.
  if (QListWidgetItem* item = ListBox1->currentItem()) Edit1->setText(item->text());
}

void TWW_Swess::BitBtn9Click() {
  if (QListWidgetItem* item = ListBox1->currentItem()) Edit2->setText(item->text());
}

// An empty additional folder is stored as such by OK.
void TWW_Swess::BitBtn8Click() { Edit2->clear(); }

void ShowSwissEphemerisDialog(const QFont& font, QWidget* parent) {
  TWW_Swess dialog(parent);
  dialog.setFont(font);
  // Blocks until the dialog is closed. The result is not needed, because the OK handler has
  // already saved the settings.
  dialog.exec();
}

}  // namespace orva
