// The town atlas dialog: countries, regions and towns of the atlas files, the zone of the chosen
// town on the chart's date, and the world map with the town marked.
#include "chartdata/gui/towndialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "chartdata/atlas.h"
#include "chartdata/townlines.h"
#include "core/conv.h"
#include "core/gui/canvas.h"
#include "core/gui/paintbox.h"
#include "core/gui/platform.h"
#include "core/settings.h"

namespace orva {

namespace {

// Builds the atlas dialog and runs it modally through ChooseTown, which hands the chosen town's
// name, coordinates and zone to the caller. Choosing a country fills the region list, choosing a
// region reads its atlas section into town and zone lines, and choosing a town parses its line for
// the chart's date. The rows of a list run parallel to its search keys and data vector, so one row
// number serves them all. Selections made by code block the list's signals, and the caller then
// runs the click handler itself where its effects are wanted.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// "Найти", the search edit and its "Find Next" button.
QHBoxLayout* SearchRow(QWidget* parent, QLineEdit*& edit, const char* editName, QToolButton*& next,
                       const char* nextName) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QString::fromUtf8("Найти"), parent));
  edit = new QLineEdit(parent);
  edit->setObjectName(editName);
  row->addWidget(edit, 1);
  next = new QToolButton(parent);
  next->setObjectName(nextName);
  next->setArrowType(Qt::DownArrow);
  next->setToolTip("Find Next");
  next->setAutoRaise(true);
  row->addWidget(next);
  return row;
}

// Uniform sizes let the view measure one item and reuse the result, which matters for sections
// with many towns.
QListWidget* List(QWidget* parent, const char* name) {
  auto* l = new QListWidget(parent);
  l->setObjectName(name);
  l->setUniformItemSizes(true);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  return l;
}

// "  3.0000E" of a packed value, with the letter for 0 and above first.
std::string Magnitude(double v, char positive, char negative) {
  // The sign moves into the letter: -37.35 with 'E' and 'W' gives " 37.3500W".
  return FloatToStrWidth(8, 4, std::fabs(v)) + (v >= 0 ? positive : negative);
}

}  // namespace

TDD_Towns::TDD_Towns(QWidget* parent) : QDialog(parent) {
  setObjectName("DD_Towns");
  setWindowTitle("Atlas");
  resize(820, 580);

  auto* main = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  main->addLayout(top, 1);

  GroupBox1 = new QGroupBox(QString::fromUtf8("Страны"), this);
  GroupBox1->setObjectName("GroupBox1");
  auto* left = new QVBoxLayout(GroupBox1);
  left->addLayout(SearchRow(GroupBox1, Edit2, "Edit2", SpeedButton1, "SpeedButton1"));
  ListBox2 = List(GroupBox1, "ListBox2");
  left->addWidget(ListBox2, 3);
  left->addLayout(SearchRow(GroupBox1, Edit3, "Edit3", SpeedButton3, "SpeedButton3"));
  ListBox3 = List(GroupBox1, "ListBox3");
  left->addWidget(ListBox3, 2);
  Animate1 = new QProgressBar(GroupBox1);
  Animate1->setObjectName("Animate1");
  // A range of 0 to 0 turns the bar into a busy indicator, as reading a section reports no
  // progress.
  Animate1->setRange(0, 0);
  Animate1->setTextVisible(false);
  Animate1->setMaximumHeight(10);
  Animate1->hide();
  left->addWidget(Animate1);
  top->addWidget(GroupBox1, 2);

  GroupBox2 = new QGroupBox(QString::fromUtf8("Города"), this);
  GroupBox2->setObjectName("GroupBox2");
  auto* right = new QVBoxLayout(GroupBox2);
  right->addLayout(SearchRow(GroupBox2, Edit1, "Edit1", SpeedButton2, "SpeedButton2"));
  ListBox1 = List(GroupBox2, "ListBox1");
  right->addWidget(ListBox1, 1);
  GroupBox3 = new QGroupBox("Atlas", GroupBox2);
  GroupBox3->setObjectName("GroupBox3");
  GroupBox3->setMinimumHeight(180);
  PaintBox1 = new TFlickerFreePaintBox(GroupBox3);
  PaintBox1->setObjectName("PaintBox1");
  // Only a PainterCanvas carries the QPainter that the drawing needs; on another kind of canvas
  // nothing is drawn.
  PaintBox1->OnPaint = [this](TFlickerFreePaintBox* box, Canvas& canvas) {
    if (auto* pc = dynamic_cast<PainterCanvas*>(&canvas)) PaintBox1Paint(pc->Painter(), box->rect());
  };
  // GroupBox3 has no layout, so the paint box is placed by FitMapToPanel, which this filter calls
  // when the group is resized or shown.
  GroupBox3->installEventFilter(this);
  right->addWidget(GroupBox3, 1);
  top->addWidget(GroupBox2, 3);

  auto* bottom = new QWidget(this);
  bottom->setObjectName("Panel1");
  auto* buttons = new QHBoxLayout(bottom);
  buttons->setContentsMargins(0, 0, 0, 0);
  CheckBox1 = new QCheckBox("Read Time Zone", bottom);
  CheckBox1->setObjectName("CheckBox1");
  buttons->addWidget(CheckBox1);
  Panel2 = new QLabel(bottom);
  Panel2->setObjectName("Panel2");
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setMinimumWidth(260);
  Panel2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  buttons->addWidget(Panel2, 1);
  BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QString(), bottom);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setToolTip(QString::fromUtf8("Перестроить индекс атласа"));
  buttons->addWidget(BitBtn1);
  BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", bottom);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setDefault(true);
  // OK stays disabled until Timer1Timer finds a current row in the town list.
  BitBtn2->setEnabled(false);
  buttons->addWidget(BitBtn2);
  BitBtn4 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", bottom);
  BitBtn4->setObjectName("BitBtn4");
  buttons->addWidget(BitBtn4);
  main->addWidget(bottom);

  Timer1 = new QTimer(this);
  Timer1->setInterval(300);
  connect(Timer1, &QTimer::timeout, this, &TDD_Towns::Timer1Timer);
  Timer1->start();

  // currentRowChanged also follows the arrow keys, not just the mouse. It can fire when code
  // clears a list or sets its row as well, which is why such code blocks the list's signals first.
  connect(ListBox2, &QListWidget::currentRowChanged, this, [this] { ListBox2Click(); });
  connect(ListBox3, &QListWidget::currentRowChanged, this, [this] { ListBox3Click(); });
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { BitBtn2Click(); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  connect(Edit3, &QLineEdit::textChanged, this, [this] { Edit3Change(); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);

  // FormCreate: the town file, the texts, the map.
  if (FileResult r = towns_.Create(ProgramFolder() + AtlasTownsFileName); !r) openError_ = r.message;
  CheckBox1->setText(QString::fromUtf8("Читаем часовой пояс"));
  // Ticked from the start but greyed until a town with a defined zone is selected. BitBtn2Click
  // looks at the tick alone, not at the enabled state.
  CheckBox1->setChecked(true);
  CheckBox1->setEnabled(false);
  const std::string mapFile = ProgramFolder() + AtlasMapFileName;
  std::error_code ec;
  if (std::filesystem::is_regular_file(mapFile, ec)) map_.load(Q(mapFile));
  // A missing or unreadable picture leaves map_ null; the map group is then hidden and the lists
  // work without it.
  GroupBox3->setVisible(!map_.isNull());
}

// Reads into a local vector first, so a failed read leaves the countries, their keys and the list
// as they were. error is written only on failure, and ChooseTown relies on that: it tests the
// string, not the returned value.
bool TDD_Towns::LoadAtlasIndex(std::string& error) {
  std::vector<TCountry> countries;
  if (FileResult r = orva::LoadAtlasIndex(ProgramFolder() + AtlasIndexFileName, countries); !r) {
    error = r.message;
    return false;
  }
  countries_ = std::move(countries);
  countryKeys_.clear();
  QStringList names;
  for (const TCountry& c : countries_) {
    names << Q(c.Name);
    // One key for each country in the same order, because SearchList uses the index of a key as
    // the row to select.
    countryKeys_.push_back(FoldForSearch(c.Name));
  }
  // Blocked so that clear() cannot set off ListBox2Click while the list and countries_ disagree.
  const QSignalBlocker block(ListBox2);
  ListBox2->clear();
  ListBox2->addItems(names);
  return true;
}

// A row of -1 clears the selection and skips the scrolling, since there is no item to scroll to.
// The blocker restores the list's earlier signal state when it goes out of scope.
void TDD_Towns::SelectSilently(QListWidget* list, int row) {
  const QSignalBlocker block(list);
  list->setCurrentRow(row);
  if (row >= 0) list->scrollToItem(list->item(row), QAbstractItemView::PositionAtCenter);
}

// Each step depends on the one before: the country's click fills the regions, and the region's
// click reads the towns. A remembered name that is not found ends the chain there, with the
// earlier selections kept.
void TDD_Towns::Preselect() {
  const AtlasSelectionValues& remembered = AtlasSelection();
  for (std::size_t c = 0; c < countries_.size(); ++c) {
    if (countries_[c].Name != remembered.Country) continue;
    SelectSilently(ListBox2, static_cast<int>(c));
    ListBox2Click();
    const std::vector<std::string>& regions = countries_[c].Regions;
    for (std::size_t r = 0; r < regions.size(); ++r) {
      // Compared as the whole index line, not as the name shown in the list, because BitBtn2Click
      // remembers the line itself.
      if (regions[r] != remembered.Region) continue;
      SelectSilently(ListBox3, static_cast<int>(r));
      ListBox3Click();
      // The list holds the towns' names.
      const QString wanted = Q(RememberedTownName(remembered.Town));
      // With an empty wanted name the loop ends before its first turn, so no town is selected.
      for (int t = 0; t < ListBox1->count() && !wanted.isEmpty(); ++t) {
        if (ListBox1->item(t)->text() == wanted) {
          SelectSilently(ListBox1, t);
          // Without its click, but "Read Time Zone" stands for this town as after one.
          CheckBox1->setEnabled(!IsUndefined(SelectedTown().Zone));
          break;
        }
      }
      // ListBox3Click set the OK button before a town was selected, so it is set again here.
      Timer1Timer();
      break;
    }
    break;
  }
}

void TDD_Towns::ClearStatusAndMarker() {
  Panel2->clear();
  // One undefined coordinate is enough for PaintBox1Paint to leave the marker out; both are reset
  // so that no half of an old position remains.
  markerLat_ = Undefined;
  markerLon_ = Undefined;
  PaintBox1->update();
}

void TDD_Towns::ListBox2Click() {
  // Blocked to the end of the method, so that neither clearing nor filling the regions runs
  // ListBox3Click, which would read a section from the atlas.
  const QSignalBlocker block(ListBox3);
  ListBox3->clear();
  regionKeys_.clear();
  const int c = ListBox2->currentRow();
  if (c >= 0 && c < static_cast<int>(countries_.size())) {
    for (const std::string& line : countries_[static_cast<std::size_t>(c)].Regions) {
      const std::string region = TownLineField(line, 1);
      // Constructing the item with the list as parent appends it and gives the list its ownership.
      auto* item = new QListWidgetItem(Q(region), ListBox3);
      item->setData(Qt::UserRole, Q(TownLineField(line, 2)));  // the section's name
      regionKeys_.push_back(FoldForSearch(region));
    }
  }
  ClearStatusAndMarker();
}

void TDD_Towns::ListBox3Click() {
  Animate1->show();
  // The read below holds up the event loop, so the bar has to be painted at once; show() alone
  // would leave it undrawn until the work is over.
  Animate1->repaint();
  townLines_.clear();
  zoneLines_.clear();
  townKeys_.clear();
  {
    // The town lines are already gone while the list still has its rows, so ListBox1Click must not
    // run during the clearing.
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
  }
  QListWidgetItem* region = ListBox3->currentItem();
  if (ListBox2->currentRow() >= 0 && region) {
    AtlasSection section;
    const std::string name = region->data(Qt::UserRole).toString().toStdString();
    // A failed read is reported, and the list is then filled from whatever the section holds, so
    // its rows still match townLines_.
    if (FileResult r = ReadAtlasSection(towns_, name, section); !r) {
      ShowMessage(this, Q(r.message), "Atlas", MessageButtons::Ok, MessageIcon::Error);
    }
    townLines_ = std::move(section.TownLines);
    zoneLines_ = std::move(section.ZoneLines);
    QStringList names;
    names.reserve(static_cast<int>(townLines_.size()));
    townKeys_.reserve(townLines_.size());
    for (const std::string& line : townLines_) {
      const std::string town = ExtractTownName(Utf8Truncate(TownLineField(line, 1), 100));
      names << Q(town);
      // Names, keys and townLines_ grow by one entry for each line, with none skipped;
      // SelectedTown and SearchList depend on that.
      townKeys_.push_back(FoldForSearch(town));
    }
    const QSignalBlocker block(ListBox1);
    ListBox1->addItems(names);
  }
  Animate1->hide();
  ClearStatusAndMarker();
  // The refilled list has no current row, so this disables OK now rather than at the next tick of
  // the timer.
  Timer1Timer();
}

TownLineInfo TDD_Towns::SelectedTown() const {
  const int t = ListBox1->currentRow();
  if (t < 0 || t >= static_cast<int>(townLines_.size())) return {};
  // Parsed anew on each call with the zone lines of the same section; nothing is cached, so
  // ChartDateT has to be set before the first call.
  return ParseTownLine(townLines_[static_cast<std::size_t>(t)], zoneLines_, ChartDateT);
}

void TDD_Towns::ListBox1Click() {
  const int t = ListBox1->currentRow();
  if (t < 0 || t >= static_cast<int>(townLines_.size())) return;
  const TownLineInfo town = SelectedTown();
  CheckBox1->setEnabled(!IsUndefined(town.Zone));
  const std::string undefinedText = "не определено";
  std::string status = town.Name + "  Lat=" +
                       (IsUndefined(town.Latitude) ? undefinedText : Magnitude(town.Latitude, 'N', 'S')) +
                       ", Long=" +
                       (IsUndefined(town.Longitude) ? undefinedText : Magnitude(town.Longitude, 'E', 'W')) +
                       " DT=";
  if (IsUndefined(town.Zone)) {
    status += undefinedText;
  } else {
    // A type outside the name table falls back to entry 0, which keeps the index below within
    // bounds.
    const std::size_t type = town.Type >= 0 && town.Type < static_cast<std::int32_t>(ZoneTypeCount)
                                 ? static_cast<std::size_t>(town.Type)
                                 : 0;
    // The magnitude takes 9 places, as in "  3.0000E", and the space one more, so the limit of 20
    // leaves 10 for the type's name.
    status += Utf8Truncate(Magnitude(town.Zone, 'E', 'W') + " " + std::string(ZoneTypeNames[type]), 20);
  }
  Panel2->setText(Q(status));
  markerLat_ = town.Latitude;
  markerLon_ = town.Longitude;
  PaintBox1->update();
  Timer1Timer();
}

// The index found in keys is used directly as a row of list, so callers must pass the keys
// belonging to that list. Without a match the present selection stays.
bool TDD_Towns::SearchList(QListWidget* list, const std::vector<std::string>& keys, const QLineEdit* edit,
                           bool next) {
  int from = 0;
  if (next) {
    const int current = list->currentRow();
    // The search does not wrap round: with 5 rows and row 4 current it stops here, while row 1
    // current searches from row 2. Without a current row there is nothing to go on from.
    if (current < 0 || current >= list->count() - 1) return false;
    from = current + 1;
  }
  const int i = FindByPrefix(keys, edit->text().toStdString(), from);
  if (i < 0) return false;
  SelectSilently(list, i);
  return true;
}

void TDD_Towns::Edit2Change() {
  // SearchList selects with signals blocked, so the click handler is called here, once, and only
  // after a match.
  if (SearchList(ListBox2, countryKeys_, Edit2, false)) ListBox2Click();
}

void TDD_Towns::Edit3Change() {
  if (SearchList(ListBox3, regionKeys_, Edit3, false)) ListBox3Click();
}

void TDD_Towns::Edit1Change() {
  if (SearchList(ListBox1, townKeys_, Edit1, false)) ListBox1Click();
}

void TDD_Towns::SpeedButton1Click() {
  if (SearchList(ListBox2, countryKeys_, Edit2, true)) ListBox2Click();
}

void TDD_Towns::SpeedButton3Click() {
  if (SearchList(ListBox3, regionKeys_, Edit3, true)) ListBox3Click();
}

void TDD_Towns::SpeedButton2Click() {
  SearchList(ListBox1, townKeys_, Edit1, true);  // selects without the click
  // Enables OK without waiting for the timer, as no click handler runs to do it.
  Timer1Timer();
}

void TDD_Towns::BitBtn2Click() {
  const int t = ListBox1->currentRow();
  if (t < 0 || t >= static_cast<int>(townLines_.size())) return;
  // Parsed from the current row rather than taken from the marker, because SpeedButton2Click moves
  // the row without refreshing the marker.
  const TownLineInfo town = SelectedTown();
  ResultLatitude = town.Latitude;
  ResultLongitude = town.Longitude;
  // The zone comes with the town whenever the box is ticked, the town clicked or not.
  ResultZone = CheckBox1->isChecked() ? town.Zone : Undefined;
  ResultName = Utf8Truncate(town.Name, 90);
  AtlasSelectionValues& remembered = AtlasSelection();
  const int c = ListBox2->currentRow();
  const int r = ListBox3->currentRow();
  if (c >= 0 && c < static_cast<int>(countries_.size())) {
    const TCountry& country = countries_[static_cast<std::size_t>(c)];
    remembered.Country = country.Name;
    if (r >= 0 && r < static_cast<int>(country.Regions.size()))
      remembered.Region = country.Regions[static_cast<std::size_t>(r)];
  }
  // The name as listed is remembered, since Preselect looks for the town by the list's text.
  remembered.Town = ListBox1->item(t)->text().toStdString();
  accept();
}

void TDD_Towns::BitBtn1Click() {
  // The section being read shows a few times a second, not once for each of thousands.
  QElapsedTimer shown;
  const FileResult r = RebuildAtlasIndex(towns_, ProgramFolder() + AtlasIndexFileName, [&](const std::string& s) {
    // The timer is invalid before the first call, so the first name shows at once. With names
    // arriving at 0, 40 and 120 ms, those at 0 and 120 are shown.
    if (shown.isValid() && shown.elapsed() < 100) return;
    shown.start();
    Panel2->setText(Q(s));
    // Lets the panel repaint during the rebuild while holding back clicks and keys, so the user
    // cannot start a second rebuild or close the dialog in the middle.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  Panel2->clear();
  if (!r) ShowMessage(this, Q(r.message), "Atlas", MessageButtons::Ok, MessageIcon::Error);
}

void TDD_Towns::Timer1Timer() { BitBtn2->setEnabled(ListBox1->currentRow() >= 0); }

void TDD_Towns::FitMapToPanel() {
  const QRect client = GroupBox3->contentsRect();
  QSize size;
  // Keeps the map twice as wide as high, matching 360 degrees by 180, and centres it. A 400 by 180
  // area gives 360 by 180 with 20 pixels free on each side; 300 by 180 gives 300 by 150 with 15
  // above and below.
  if (2 * client.height() < client.width())
    size = QSize(2 * client.height(), client.height());
  else
    size = QSize(client.width(), client.width() / 2);
  const int left = client.left() + (client.width() - size.width()) / 2;
  const int top = client.top() + (client.height() - size.height()) / 2;
  PaintBox1->setGeometry(QRect(QPoint(left, top), size));
}

bool TDD_Towns::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GroupBox3 && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) FitMapToPanel();
  // The event is passed on after the fitting, so the group box still handles its own resize and
  // show.
  return QDialog::eventFilter(watched, event);
}

void TDD_Towns::PaintBox1Paint(QPainter& painter, const QRect& box) {
  if (!map_.isNull()) {
    // Smoothly, so that the thin coast lines stay whole when the map is made smaller.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, map_);
  }
  if (IsUndefined(markerLat_) || IsUndefined(markerLon_)) return;
  // The last column is width() - 1, so longitude 180 stays inside the box; in a box 361 wide
  // longitude 0 falls on column 180.
  const int x = ScaleToRange(0, box.width() - 1, -180.0, 180.0, markerLon_);
  // The range runs from 90 down to -90 because y grows downwards: the north pole lands on row 0
  // and, in a box 181 high, the equator on row 90.
  const int y = ScaleToRange(0, box.height() - 1, 90.0, -90.0, markerLat_);
  painter.setPen(QPen(Qt::red, 1));
  painter.drawLine(x, y - 17, x, y + 17);
  painter.drawLine(x - 17, y, x + 17, y);
  painter.setBrush(Qt::yellow);
  // Drawn after the cross, so the disc covers the point where its lines meet.
  painter.drawEllipse(QRect(x - 3, y - 3, 6, 6));
}

bool ChooseTown(const QFont& font, const std::string& /*defaultName*/, std::string& name, int maxLen,
                double& latitude, double& longitude, double& zone, double chartDateT) {
  TDD_Towns dialog;
  dialog.setFont(font);
  std::string error = dialog.OpenError();
  // The index is read only when the atlas opened; either failure leaves its text in error, and one
  // message below serves both.
  if (error.empty()) dialog.LoadAtlasIndex(error);
  if (!error.empty()) {
    ShowMessage(nullptr, Q(error), "Atlas", MessageButtons::Ok, MessageIcon::Error);
    return false;
  }
  // Must come before Preselect, which parses the remembered town's zone for this date.
  dialog.ChartDateT = chartDateT;
  dialog.Preselect();
  dialog.ResultLatitude = latitude;
  dialog.ResultLongitude = longitude;
  if (dialog.exec() != QDialog::Accepted) return false;
  // The name as the chart files hold it (São Paulo is Sao Paulo there), so that a place taken from
  // the atlas reads back from a file as the dialog showed it.
  name = FitToCodePage(dialog.ResultName, CodePage::Win1251, maxLen < 0 ? 0 : static_cast<std::size_t>(maxLen)).text;
  latitude = dialog.ResultLatitude;
  longitude = dialog.ResultLongitude;
  zone = dialog.ResultZone;
  return true;
}

}  // namespace orva
