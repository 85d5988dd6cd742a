// The chart data dialog: the fields of one chart, their helpers and EditChartData.
#include "chartdata/gui/chartdatadialog.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "chartdata/atlas.h"
#include "chartdata/chartentry.h"
#include "chartdata/gui/addressdialog.h"
#include "chartdata/gui/favoritesdialog.h"
#include "chartdata/gui/folderlists.h"
#include "chartdata/gui/homelocationdialog.h"
#include "chartdata/gui/notesdialog.h"
#include "chartdata/gui/towndialog.h"
#include "chartdata/gui/vuranswer.h"
#include "chartdata/homelocation.h"
#include "chartdata/vurlink.h"
#include "core/conv.h"
#include "core/gui/fonts.h"
#include "core/gui/platform.h"
#include "core/gui/sexagesimaledits.h"
#include "core/names.h"
#include "core/settings.h"
#include "core/timescale.h"

namespace orva {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString U(const char* s) { return QString::fromUtf8(s); }

// Longest place name the town atlas hands back.
constexpr int AtlasPlaceMaxLength = 90;

// The width of the dialog as designed (the height follows the chart-file panel).
constexpr int DesignWidth = 680;

QLabel* Caption(QWidget* parent, const char* text, QWidget* buddy) {
  auto* l = new QLabel(U(text), parent);
  l->setBuddy(buddy);
  return l;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* text) {
  auto* r = new QRadioButton(U(text), parent);
  r->setObjectName(name);
  return r;
}

// A pair of radio buttons that exclude each other, side by side.
QWidget* RadioPair(QWidget* parent, QRadioButton* a, QRadioButton* b) {
  auto* box = new QWidget(parent);
  // Radio buttons with the same parent exclude each other. Without a box and a group for each
  // pair, choosing N for the latitude would release the am button of the time.
  auto* group = new QButtonGroup(box);
  group->addButton(a);
  group->addButton(b);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  a->setParent(box);
  b->setParent(box);
  row->addWidget(a);
  row->addWidget(b);
  return box;
}

QToolButton* ToolButton(QWidget* parent, const char* name, const QIcon& icon, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(icon);
  b->setToolTip(U(hint));
  b->setAutoRaise(false);
  return b;
}

// A five-pointed star (the favourites button).
QIcon StarIcon() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF star;
  // Ten corners, 36 degrees apart, alternate between the outer and the inner radius. Corner 0 lies
  // at 90 degrees, that is at (8, 0.5), so one tip points up; the sine is subtracted because y
  // grows downwards.
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 == 0 ? 7.5 : 3.2;
    const double a = M_PI / 2 + i * M_PI / 5;
    star << QPointF(8 + r * std::cos(a), 8 - r * std::sin(a));
  }
  p.setPen(QColor(150, 110, 0));
  p.setBrush(QColor(250, 200, 30));
  p.drawPolygon(star);
  return QIcon(pm);
}

}  // namespace

// --------------------------------------------------------------- marker ---

TShape::TShape(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }

void TShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::black);
  p.setBrush(Qt::red);
  // The margin of one pixel keeps the outline inside the widget: 14 by 14 pixels give an ellipse
  // of 12 by 12.
  p.drawEllipse(QRectF(1, 1, width() - 2, height() - 2));
}

// --------------------------------------------------------------- dialog ---

TDATA_DLG::TDATA_DLG(QWidget* parent) : TAjustXForm(parent) {
  setObjectName("DATA_DLG");
  setWindowTitle(U("Ввод данных"));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 6, 8, 6);
  outer->setSpacing(4);

  // ---- fields (left) and the calendar with the place and chart buttons (right)
  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  outer->addLayout(top);
  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(6);
  fields->setVerticalSpacing(3);
  top->addLayout(fields, 1);

  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName("NameEdit");
  // The edit counts UTF-16 units. As UTF-8 the same text can be longer, since a Cyrillic letter
  // takes two bytes, so TakeInto cuts it once more.
  NameEdit->setMaxLength(static_cast<int>(AstNameMaxLength));
  fields->addWidget(Caption(this, "Имя", NameEdit), 0, 0);
  fields->addWidget(NameEdit, 0, 1, 1, 3);

  // Date: year with its up/down buttons, month with the month names, day.
  YearEdit = new TLongEditMask(this);
  YearEdit->setObjectName("YearEdit");
  // The message in CheckFields names these two bounds as text, so a change here has to be made
  // there as well.
  YearEdit->SetMinValue(-2500);
  YearEdit->SetMaxValue(3500);
  YearEdit->SetLongType(TLongType::L_User);
  SpinButton1 = new QWidget(this);
  SpinButton1->setObjectName("SpinButton1");
  auto* spin = new QVBoxLayout(SpinButton1);
  spin->setContentsMargins(0, 0, 0, 0);
  spin->setSpacing(0);
  SpinButton1Up = new QToolButton(SpinButton1);
  SpinButton1Up->setArrowType(Qt::UpArrow);
  SpinButton1Up->setFixedSize(16, 11);
  SpinButton1Up->setAutoRepeat(true);
  // Without focus of its own, a click on the arrow leaves the focus in the field where the user is
  // typing.
  SpinButton1Up->setFocusPolicy(Qt::NoFocus);
  SpinButton1Down = new QToolButton(SpinButton1);
  SpinButton1Down->setArrowType(Qt::DownArrow);
  SpinButton1Down->setFixedSize(16, 11);
  SpinButton1Down->setAutoRepeat(true);
  SpinButton1Down->setFocusPolicy(Qt::NoFocus);
  spin->addWidget(SpinButton1Up);
  spin->addWidget(SpinButton1Down);
  MonthEdit = new TLongEditMask(this);
  MonthEdit->setObjectName("MonthEdit");
  MonthEdit->SetLongType(TLongType::L_1_12);
  ComboBox3 = new QComboBox(this);
  ComboBox3->setObjectName("ComboBox3");
  DayEdit = new TLongEditMask(this);
  DayEdit->setObjectName("DayEdit");
  DayEdit->SetLongType(TLongType::L_1_31);
  for (TLongEditMask* e : {YearEdit, MonthEdit, DayEdit}) {
    e->Validate();  // installs the edit's mask
    e->SetValue(e == YearEdit ? 2000 : 1);
  }
  auto* date = new QHBoxLayout;
  date->setSpacing(4);
  date->addWidget(YearEdit);
  date->addWidget(SpinButton1);
  date->addSpacing(6);
  date->addWidget(Caption(this, "Месяц", MonthEdit));
  date->addWidget(MonthEdit);
  date->addWidget(ComboBox3, 1);
  date->addSpacing(6);
  date->addWidget(Caption(this, "День", DayEdit));
  date->addWidget(DayEdit);
  fields->addWidget(Caption(this, "Год", YearEdit), 1, 0);
  fields->addLayout(date, 1, 1, 1, 3);

  // Time with the entry form and the half of the day.
  TimeEdit = new THEditMask(this);
  TimeEdit->setObjectName("TimeEdit");
  TimeEdit->SetHEditMaskType(THEditMaskType::H24);
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->addItems({"0..12", "0..24"});
  RadioButton_am = Radio(this, "RadioButton_am", "am");
  RadioButton_pm = Radio(this, "RadioButton_pm", "pm");
  auto* time = new QHBoxLayout;
  time->setSpacing(6);
  time->addWidget(TimeEdit);
  time->addWidget(ComboBox2);
  time->addWidget(RadioPair(this, RadioButton_am, RadioButton_pm));
  time->addStretch(1);
  fields->addWidget(Caption(this, "Время", TimeEdit), 2, 0);
  fields->addLayout(time, 2, 1, 1, 3);

  // Zone: the table and the zone itself.
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  GreenEdit = new THEditMask(this);
  GreenEdit->setObjectName("GreenEdit");
  GreenEdit->SetHEditMaskType(THEditMaskType::H24);
  RadioButton1 = Radio(this, "RadioButton1", "E");
  RadioButton2 = Radio(this, "RadioButton2", "W");
  auto* zone = new QHBoxLayout;
  zone->setSpacing(6);
  zone->addWidget(GreenEdit);
  zone->addWidget(RadioPair(this, RadioButton1, RadioButton2));
  zone->addWidget(ComboBox1, 1);
  fields->addWidget(Caption(this, "dT Гринвич", GreenEdit), 3, 0);
  fields->addLayout(zone, 3, 1, 1, 3);

  PlaceEdit = new QLineEdit(this);
  PlaceEdit->setObjectName("PlaceEdit");
  PlaceEdit->setMaxLength(static_cast<int>(PlaceMaxLength));
  fields->addWidget(Caption(this, "Место", PlaceEdit), 4, 0);
  fields->addWidget(PlaceEdit, 4, 1, 1, 3);

  LatEdit = new THEditMask(this);
  LatEdit->setObjectName("LatEdit");
  LatEdit->SetHEditMaskType(THEditMaskType::L90);
  RadioN = Radio(this, "RadioN", "N");
  RadioS = Radio(this, "RadioS", "S");
  LongEdit = new THEditMask(this);
  LongEdit->setObjectName("LongEdit");
  LongEdit->SetHEditMaskType(THEditMaskType::L180);
  RadioE = Radio(this, "RadioE", "E");
  RadioW = Radio(this, "RadioW", "W");
  auto coordinate = [this, fields](int row, const char* caption, THEditMask* edit, QRadioButton* a,
                                    QRadioButton* b) {
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(edit);
    line->addWidget(RadioPair(this, a, b));
    line->addStretch(1);
    fields->addWidget(Caption(this, caption, edit), row, 0);
    fields->addLayout(line, row, 1, 1, 3);
  };
  coordinate(5, "Широта", LatEdit, RadioN, RadioS);
  coordinate(6, "Долгота", LongEdit, RadioE, RadioW);

  // Sex and relation, for the callers that edit them.
  Panel9 = new QWidget(this);
  Panel9->setObjectName("Panel9");
  ComboBox4 = new QComboBox(Panel9);
  ComboBox4->setObjectName("ComboBox4");
  ComboBox4->addItems({"Female", "Male"});
  ComboBox5 = new QComboBox(Panel9);
  ComboBox5->setObjectName("ComboBox5");
  auto* person = new QHBoxLayout(Panel9);
  person->setContentsMargins(0, 0, 0, 0);
  person->addWidget(ComboBox4, 1);
  person->addWidget(ComboBox5, 1);
  fields->addWidget(Panel9, 7, 1, 1, 3);
  fields->setColumnStretch(1, 1);
  fields->setRowStretch(8, 1);

  // Right: the calendar, then the buttons for place and chart.
  auto* right = new QVBoxLayout;
  right->setSpacing(3);
  top->addLayout(right);
  Calendar1 = new QCalendarWidget(this);
  Calendar1->setObjectName("Calendar1");
  // Year and month come from the fields alone, so the calendar offers no way to turn its pages.
  Calendar1->setNavigationBarVisible(false);
  Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  Calendar1->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  Calendar1->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
  Calendar1->setFirstDayOfWeek(Qt::Monday);
  Calendar1->setFixedSize(220, 132);
  right->addWidget(Calendar1);

  BitBtn4 = new QPushButton(this);
  BitBtn4->setObjectName("BitBtn4");
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  HereandNow1 = PopupMenu1->addAction(U("Здесь и Сейчас"));
  HereandNow1->setObjectName("HereandNow1");
  NowOnly1 = PopupMenu1->addAction(U("Сейчас"));
  NowOnly1->setObjectName("NowOnly1");
  HereOnly1 = PopupMenu1->addAction("Here Only");
  HereOnly1->setObjectName("HereOnly1");
  BitBtn5 = new QPushButton(U("Города"), this);
  BitBtn5->setObjectName("BitBtn5");
  BitBtn10 = ToolButton(this, "BitBtn10", style()->standardIcon(QStyle::SP_DirHomeIcon), "Computer Location");
  auto* placeRow = new QHBoxLayout;
  placeRow->setSpacing(4);
  placeRow->addWidget(BitBtn4, 1);
  placeRow->addWidget(BitBtn5, 1);
  placeRow->addWidget(BitBtn10);
  right->addLayout(placeRow);

  SpeedButton1 = ToolButton(this, "SpeedButton1", style()->standardIcon(QStyle::SP_FileDialogInfoView), "Адрес");
  SpeedButton34 = ToolButton(this, "SpeedButton34", StarIcon(), "Favorite Charts");
  BitBtn7 = new QPushButton(U("Заметки"), this);
  BitBtn7->setObjectName("BitBtn7");
  Shape1 = new TShape(this);
  Shape1->setObjectName("Shape1");
  QSizePolicy marker = Shape1->sizePolicy();
  marker.setRetainSizeWhenHidden(true);  // the buttons beside it stay where they are
  Shape1->setSizePolicy(marker);
  Shape1->setVisible(false);
  BitBtn8 = new QPushButton("ACS", this);
  BitBtn8->setObjectName("BitBtn8");
  auto* chartRow = new QHBoxLayout;
  chartRow->setSpacing(4);
  chartRow->addWidget(SpeedButton1);
  chartRow->addWidget(SpeedButton34);
  chartRow->addWidget(BitBtn7, 1);
  chartRow->addWidget(Shape1);
  chartRow->addWidget(BitBtn8);
  right->addLayout(chartRow);
  right->addStretch(1);

  // ---- the bottom row: the panel's switch, its write buttons, OK and Cancel
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(6);
  CheckBox1 = new QCheckBox(U("Работаем с БД"), this);
  CheckBox1->setObjectName("CheckBox1");
  bottom->addWidget(CheckBox1);
  Panel7 = new QWidget(this);
  Panel7->setObjectName("Panel7");
  auto* p7 = new QHBoxLayout(Panel7);
  p7->setContentsMargins(0, 0, 0, 0);
  BitBtn3 = new QPushButton(U("Новая БД"), Panel7);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn3->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  BitBtn2 = new QPushButton(U("Добавить"), Panel7);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  p7->addWidget(BitBtn3);
  p7->addWidget(BitBtn2);
  bottom->addWidget(Panel7);
  bottom->addStretch(1);
  OKBtn = new QPushButton(U("Ввод"), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(U("Отмена"), this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  bottom->addWidget(OKBtn);
  bottom->addWidget(CancelBtn);
  outer->addLayout(bottom);

  // Has to run before the lines that use Panel1 and, in the tab order, controls such as
  // DriveComboBox1 that this constructor does not create itself.
  BuildPanel();
  outer->addWidget(Panel1, 1);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(300);

  // ---- creation (FormCreate)
  std::string relation;
  // The item index is the relation code: TakeInto stores the index as it is, so the items must
  // stay in code order, 0 to 4.
  for (int code = 0; code <= 4; ++code) {
    RelationName(code, relation);
    ComboBox5->addItem(Q(relation));
  }
  // Item i is row i of the table, which ComboBox1Click and TimeZoneRowOf depend on; sorting the
  // box would select wrong zones.
  for (const TimeZoneEntry& z : TimeZoneTable) ComboBox1->addItem(U(z.Name));
  ComboBox1->setCurrentIndex(0);
  ComboBox2->setCurrentIndex(CurrentSettings()->Det_0_12_or_0_24 == 0 ? 0 : 1);
  CalendarFlag = true;
  // Entry 0 of MonthNames is skipped, so item 0 is month 1. This is where the +1 and -1 between
  // ComboBox3 and MonthEdit come from.
  for (std::size_t m = 1; m < MonthNames.size(); ++m) ComboBox3->addItem(Q(std::string(MonthNames[m])));

  // ---- handlers
  connect(YearEdit, &QLineEdit::textChanged, this, [this] { YearEditChange(); });
  connect(DayEdit, &QLineEdit::textChanged, this, [this] { DayEditChange(); });
  connect(MonthEdit, &QLineEdit::textChanged, this, [this] { MonthEditChange(); });
  for (QWidget* w : {static_cast<QWidget*>(YearEdit), static_cast<QWidget*>(MonthEdit),
                     static_cast<QWidget*>(DayEdit)})
    w->installEventFilter(this);
  // `activated` comes from a choice by the user and not from setCurrentIndex. MonthEditChange can
  // therefore set this box without being called back; the same holds for ComboBox1 and
  // SelectZoneItem.
  connect(ComboBox3, &QComboBox::activated, this, [this](int) { ComboBox3Click(); });
  connect(Calendar1, &QCalendarWidget::selectionChanged, this, [this] { Calendar1Change(); });
  connect(SpinButton1Up, &QToolButton::clicked, this, [this] { SpinButton1UpClick(); });
  connect(SpinButton1Down, &QToolButton::clicked, this, [this] { SpinButton1DownClick(); });
  connect(ComboBox1, &QComboBox::activated, this, [this](int) { ComboBox1Click(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { PopupMenu1->exec(CurrentPlatform().CursorPosition()); });
  connect(NowOnly1, &QAction::triggered, this, [this] { NowOnly1Click(); });
  connect(HereandNow1, &QAction::triggered, this, [this] { HereandNow1Click(); });
  connect(HereOnly1, &QAction::triggered, this, [this] { HereOnly1Click(); });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { ButtonChooseTownClick(); });
  connect(BitBtn10, &QToolButton::clicked, this, [this] { BitBtn10Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton34, &QToolButton::clicked, this, [this] { SpeedButton34Click(); });
  connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
  connect(BitBtn8, &QPushButton::clicked, this, [this] { BitBtn8Click(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  // The keyboard goes through the fields as they stand, then the buttons, then the panel.
  const std::vector<QWidget*> order{
      NameEdit,      YearEdit,       MonthEdit,     ComboBox3,         DayEdit,     TimeEdit,
      ComboBox2,     RadioButton_am, RadioButton_pm, GreenEdit,        RadioButton1, RadioButton2,
      ComboBox1,     PlaceEdit,      LatEdit,       RadioN,            RadioS,      LongEdit,
      RadioE,        RadioW,         ComboBox4,     ComboBox5,         Calendar1,   BitBtn4,
      BitBtn5,       BitBtn10,       SpeedButton1,  SpeedButton34,     BitBtn7,     BitBtn8,
      CheckBox1,     BitBtn3,        BitBtn2,       OKBtn,             CancelBtn,   DriveComboBox1,
      DirectoryListBox1, FileListBox1, BitBtn1,     ListBox1,          BitBtn6,     BitBtn9,
      BitBtn11};
  // Links each control to the one before it, so a new control takes its place in the keyboard
  // order simply by its position in the list.
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

  // The stop key is seen in every control of the dialog before the control takes it.
  qApp->installEventFilter(this);

  resize(DesignWidth, 514);
  FitEdits();
  CompleteDesign();
}

// The filter hangs on the application object, which outlives the dialog, so it is taken off here.
TDATA_DLG::~TDATA_DLG() { qApp->removeEventFilter(this); }

// Loads a chart into the dialog before it is shown. The font comes first, because the widths
// worked out at the end depend on it, and the title is set from the caller's caption, replacing
// the one from the constructor.
void TDATA_DLG::Prepare(const ChartRecord& chart, const QFont& font, const std::string& caption, bool showDb,
                        bool allowDbWrite, bool showAddress, bool showPersonFields) {
  setFont(font);
  personFields_ = showPersonFields;
  Panel9->setVisible(showPersonFields);
  setWindowTitle(Q(ChartDataCaption(caption)));
  SpeedButton1->setVisible(showAddress);

  NameEdit->setText(Q(chart.AstName));
  ShowChart(chart.Moment, chart.AstName, chart.Address);

  CheckBox1->setChecked(showDb);
  CheckBox1->setEnabled(showDb);
  WriteFlag = showDb && allowDbWrite;
  // setChecked does not raise `clicked`, so the handler is called by hand, after the box and
  // WriteFlag have their final state.
  CheckBox1Click();

  if (showPersonFields) {
    if (chart.Sex <= 1) ComboBox4->setCurrentIndex(chart.Sex);
    // Any negative relation becomes index -1, which shows no entry, and TakeInto hands it back as
    // -1. A code above 4 has no item and leaves the box as it is.
    if (chart.Relation <= 4) ComboBox5->setCurrentIndex(std::max(chart.Relation, -1));
  }
  FitEdits();
  // A font wider than the designed one gets the width it needs.
  const int needed = minimumSizeHint().width();
  if (width() < needed) resize(needed, height());
}

void TDATA_DLG::FitEdits() {
  // Every edit shows its widest value whole in the dialog's font.
  auto fit = [](QLineEdit* edit, const QString& widest) {
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(widest) + 14);
  };
  // One digit more than the lowest year, -2500, needs, so that the sign and each allowed year fit.
  fit(YearEdit, "-25000");
  fit(MonthEdit, "000");
  fit(DayEdit, "000");
  // Taking 0.0041 off a whole maximum puts digits in all places of the minutes and seconds: 180
  // becomes 179.9959.
  for (THEditMask* e : {TimeEdit, GreenEdit, LatEdit, LongEdit}) fit(e, e->FormatValue(e->GetMaxValue() - 0.0041));
}

// Writes the fields into an existing chart. What the dialog has no field for keeps its value
// there, and sex and relation are touched only when they were shown. It checks nothing, so callers
// run CheckFields or TakeEntries first.
void TDATA_DLG::TakeInto(ChartRecord& chart) const {
  chart.Address = Address;
  chart.AstName = Utf8Truncate(NameEdit->text().toStdString(), AstNameMaxLength);
  FieldsToMoment(chart.Moment);
  if (personFields_) {
    const int sex = ComboBox4->currentIndex();
    // 255 stands for no choice, because the field is unsigned and cannot hold the box's index -1.
    chart.Sex = sex < 0 ? 255 : static_cast<std::uint8_t>(sex);
    chart.Relation = ComboBox5->currentIndex();
  }
}

// Reads the edits' values and not their text, so an entry still being typed counts only after
// TakeEntry. The edits hold magnitudes and the radio buttons supply the sign: 33.52 with S gives
// -33.52.
void TDATA_DLG::FieldsToMoment(MomentRecord& m) const {
  m.IYear = YearEdit->GetValue();
  m.IMonth = MonthEdit->GetValue();
  m.IDay = DayEdit->GetValue();
  double hour = TimeEdit->GetValue();
  // In the 0..12 form the edit holds only half a day, so am or pm has to be joined to it; ShowTime
  // splits the hour the same way. The am and pm buttons have no effect in the 0..24 form.
  if (ComboBox2->currentIndex() == 0) hour = HourFrom12(RadioButton_pm->isChecked() ? 1 : 0, hour);
  m.DHNatal = hour;
  m.DGreen = RadioButton1->isChecked() ? GreenEdit->GetValue() : -GreenEdit->GetValue();
  m.DLatitude = RadioN->isChecked() ? LatEdit->GetValue() : -LatEdit->GetValue();
  m.DLongitude = RadioE->isChecked() ? LongEdit->GetValue() : -LongEdit->GetValue();
  m.Place = Utf8Truncate(PlaceEdit->text().toStdString(), PlaceMaxLength);
}

ChartDbRecord TDATA_DLG::FieldsToDbRecord() const {
  ChartRecord chart;  // height 0
  TakeInto(chart);
  return ChartToDbRecord(chart, 0);
}

// Shows an hour of the day in the form chosen in ComboBox2. The am and pm buttons are set only in
// the 0..12 form, the one in which FieldsToMoment reads them.
void TDATA_DLG::ShowTime(double hour) {
  if (ComboBox2->currentIndex() == 0) {
    std::uint8_t pm = 0;
    double hour12 = 0.0;
    HourTo12(hour, pm, hour12);
    TimeEdit->SetValue(hour12);
    RadioButton_am->setChecked(pm == 0);
    RadioButton_pm->setChecked(pm != 0);
  } else {
    TimeEdit->SetValue(hour);
  }
}

// The edit gets the magnitude and the button the sign: -3.30 shows as 3.30 with W. A zone of 0
// counts as east.
void TDATA_DLG::ShowZone(double zone) {
  (zone >= 0 ? RadioButton1 : RadioButton2)->setChecked(true);
  GreenEdit->SetValue(std::fabs(zone));
}

// Splits the value like ShowZone, but 0 selects S here, and W in ShowLongitude. Read back, it is
// still zero.
void TDATA_DLG::ShowLatitude(double lat) {
  LatEdit->SetValue(std::fabs(lat));
  (lat > 0 ? RadioN : RadioS)->setChecked(true);
}

void TDATA_DLG::ShowLongitude(double lon) {
  LongEdit->SetValue(std::fabs(lon));
  (lon > 0 ? RadioE : RadioW)->setChecked(true);
}

// Fills the fields that a stored chart, a favourite and Prepare have in common. Sex and relation
// are not among them; Prepare sets those itself.
void TDATA_DLG::ShowChart(const MomentRecord& stored, const std::string& name, const AddressBlock& address) {
  // A time of 24 h is shown as 0 h of the next day, the same moment, which both entry forms hold.
  MomentRecord m = stored;
  // Has to come before any field is set, since it can change the date as well as the hour.
  CarryMidnight(m);
  NameEdit->setText(Q(name));
  YearEdit->SetValue(m.IYear);
  MonthEdit->SetValue(m.IMonth);
  DayEdit->SetValue(m.IDay);
  if (m.IMonth >= 1 && m.IMonth <= 12) ComboBox3->setCurrentIndex(m.IMonth - 1);
  ShowTime(m.DHNatal);
  // The address has no field of its own in this dialog. It waits in this member until
  // SpeedButton1Click edits it or TakeInto stores it.
  Address = address;
  ShowZone(m.DGreen);
  ComboBox1->setCurrentIndex(TimeZoneRowOf(m.DGreen));
  // The three date edits change one after another, and each change may already have synchronised
  // the calendar with a mixed date, such as the new month with the old day. This call settles it
  // on the complete date.
  SyncCalendar();
  ShowLatitude(m.DLatitude);
  ShowLongitude(m.DLongitude);
  PlaceEdit->setText(Q(m.Place));
}

bool TDATA_DLG::TakeEntry(THEditMask* edit) {
  // An edit that still shows its value keeps it whole: finer than the seconds it shows, or one
  // it would not take when typed (24 h, 90 degrees, 10 h 75 m).
  return edit->ShowsValue() || edit->Validate();
}

bool TDATA_DLG::TakeEntry(TLongEditMask* edit) {
  // Text that is exactly the current value needs no check: with value 7, "7" is accepted at once,
  // while "07" goes through Validate.
  return edit->text() == QString::number(edit->GetValue()) || edit->Validate();
}

// Brings the values up to date with what was typed, for actions that should work with an
// unfinished form. The results are dropped: a refused entry neither stops the caller nor shows a
// message, unlike in CheckFields.
void TDATA_DLG::TakeEntries() {
  for (TLongEditMask* e : {YearEdit, MonthEdit, DayEdit}) TakeEntry(e);
  for (THEditMask* e : {TimeEdit, GreenEdit, LatEdit, LongEdit}) TakeEntry(e);
}

// Checks the fields from top to bottom and stops at the first refused one, which gets a message
// and then the focus, so the user can correct it right away.
bool TDATA_DLG::CheckFields() {
  auto refuse = [this](QWidget* field, const char* text) {
    ShowMessage(this, U(text), windowTitle(), MessageButtons::Ok, MessageIcon::Warning);
    field->setFocus();
    return false;
  };
  if (!TakeEntry(YearEdit)) return refuse(YearEdit, "Поле «Год»: год от -2500 до 3500");
  if (!TakeEntry(MonthEdit)) return refuse(MonthEdit, "Поле «Месяц»: месяц от 1 до 12");
  if (!TakeEntry(DayEdit)) return refuse(DayEdit, "Поле «День»: день от 1 до 31");
  if (!TakeEntry(TimeEdit)) return refuse(TimeEdit, "Поле «Время»: часы до 23, минуты и секунды до 60");
  if (!TakeEntry(GreenEdit)) return refuse(GreenEdit, "Поле «dT Гринвич»: часы до 23, минуты и секунды до 60");
  if (!TakeEntry(LatEdit)) return refuse(LatEdit, "Поле «Широта»: градусы до 89, минуты и секунды до 60");
  if (!TakeEntry(LongEdit)) return refuse(LongEdit, "Поле «Долгота»: градусы до 179, минуты и секунды до 60");
  // Comes after the single fields, because it needs their accepted values. Each can be in range
  // while the date does not exist, as with 30 February or with year 0, which lies between the
  // bounds of YearEdit.
  const DateProblem problem = CheckChartDate(YearEdit->GetValue(), MonthEdit->GetValue(), DayEdit->GetValue());
  if (problem) {
    QWidget* field = problem.field == DateField::Year ? static_cast<QWidget*>(YearEdit)
                     : problem.field == DateField::Month ? static_cast<QWidget*>(MonthEdit)
                                                         : static_cast<QWidget*>(DayEdit);
    return refuse(field, problem.message.c_str());
  }
  return true;
}

void TDATA_DLG::OKBtnClick() {
  if (!CheckFields()) return;
  const int form = ComboBox2->currentIndex() == 0 ? 0 : 1;
  // The entry form is remembered only here, after a successful check, so cancelling leaves the
  // setting as it was. The constructor reads it back for the next dialog.
  UpdateSettings([form](Settings& s) { s.Det_0_12_or_0_24 = static_cast<std::uint8_t>(form); });
  accept();
}

void TDATA_DLG::showEvent(QShowEvent* e) {
  TAjustXForm::showEvent(e);
  // Further show events must not run FormShow again or restart the timer.
  if (shown_) return;
  shown_ = true;
  FormShow();
  Timer1->start();
  Timer1Timer();
}

void TDATA_DLG::done(int result) {
  // OK, Cancel and closing the window all end in done. The flag lets the closing work run once
  // even if done is called again, and the timer is stopped first so that it cannot fire into a
  // form being closed.
  if (!closed_) {
    closed_ = true;
    Timer1->stop();
    FormClose();
  }
  TAjustXForm::done(result);
}

void TDATA_DLG::keyPressEvent(QKeyEvent* e) {
  // Enter in a list is that list's own (it has already acted on it), not the dialog's OK.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    QWidget* focus = focusWidget();
    // Enter in ListBox1 acts as a click on BitBtn1. Passed on, it would press the default button
    // and close the dialog.
    if (focus == ListBox1) {
      BitBtn1Click();
      return;
    }
    if (focus == DirectoryListBox1 || focus == FileListBox1) return;
  }
  TAjustXForm::keyPressEvent(e);
}

bool TDATA_DLG::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    // The filter sits on the application and sees the keys of all its windows, so keys that go to
    // other windows are sorted out here.
    if (w != nullptr && (w == this || isAncestorOf(w))) {
      // The Latin x and the Cyrillic ч are the same key on the usual Russian layout, so the stop
      // key works in either. The key press is not swallowed: an x typed into a name sets the flag
      // and still reaches the field.
      const QString t = static_cast<QKeyEvent*>(e)->text();
      if (t == "x" || t == "X" || t == QString::fromUtf8("ч") || t == QString::fromUtf8("Ч")) StopKeyFlag = 1;
    }
  } else if (e->type() == QEvent::FocusOut &&
             (watched == YearEdit || watched == MonthEdit || watched == DayEdit)) {
    // After the edit's own check of its entry.
    QTimer::singleShot(0, this, [this] { YearEditExit(); });
  }
  return TAjustXForm::eventFilter(watched, e);
}

// ---------------------------------------------------------------- date ---

bool TDATA_DLG::EditNumber(const QLineEdit* edit, std::int32_t& value) {
  // Starts with every character as a delimiter and takes out the digits and the minus, so the
  // first word is the first run of those: "12 abc" gives 12. Blanks or mask characters around the
  // number do no harm.
  CharSet delims;
  delims.set();
  for (char c = '0'; c <= '9'; ++c) delims.reset(static_cast<unsigned char>(c));
  delims.reset(static_cast<unsigned char>('-'));
  return StrToLongCheck(ExtractWord(1, edit->text().toStdString(), delims), value);
}

// Brings the calendar in line with the date as typed, without waiting for the edits to accept it,
// so it follows each keystroke. It is hidden for a year that is 0, negative or unreadable.
void TDATA_DLG::SyncCalendar() {
  std::int32_t year = 0, month = 0, day = 0;
  const bool haveYear = EditNumber(YearEdit, year);
  Calendar1->setVisible(haveYear && year > 0);
  // While range and selection are changed below, the calendar reports new selections. With the
  // flag off, Calendar1Change ignores them; otherwise the 1st selected on the way would overwrite
  // the day the user typed.
  CalendarFlag = false;
  if (!haveYear || year <= 0 || !EditNumber(MonthEdit, month) || !EditNumber(DayEdit, day)) return;
  // The calendar shows the entered month; when the day does not exist it stays on the 1st.
  const QDate first(year, month, 1);
  if (!first.isValid()) return;
  const QDate last(year, month, first.daysInMonth());
  // Only days of the entered month can be chosen, so a click never changes month or year, and
  // DayFromCalendar needs to take over nothing but the day.
  Calendar1->setDateRange(first, last);
  Calendar1->setSelectedDate(first);
  Calendar1->setCurrentPage(year, month);
  const QDate date(year, month, day);
  // For a typed 31 in a month of 30 days the flag stays off, and DayEdit keeps the 31 for
  // CheckFields to refuse.
  if (!date.isValid()) return;
  Calendar1->setSelectedDate(date);
  CalendarFlag = true;
}

void TDATA_DLG::DayFromCalendar() { DayEdit->SetValue(Calendar1->selectedDate().day()); }

void TDATA_DLG::YearEditChange() { SyncCalendar(); }
void TDATA_DLG::DayEditChange() { SyncCalendar(); }

void TDATA_DLG::MonthEditChange() {
  std::int32_t month = 0;
  // During typing the text may be empty or out of range; ComboBox3 then keeps its last month.
  if (EditNumber(MonthEdit, month) && month >= 1 && month <= 12) ComboBox3->setCurrentIndex(month - 1);
  SyncCalendar();
}

// Runs after any of the three date edits loses the focus. MonthEditChange serves for all of them,
// because it updates both the month box and the calendar.
void TDATA_DLG::YearEditExit() { MonthEditChange(); }

void TDATA_DLG::ComboBox3Click() {
  // Setting the edit is enough: its textChanged signal leads through MonthEditChange to the
  // calendar.
  if (ComboBox3->currentIndex() >= 0) MonthEdit->SetValue(ComboBox3->currentIndex() + 1);
}

void TDATA_DLG::Calendar1Change() {
  if (CalendarFlag) DayFromCalendar();
}

void TDATA_DLG::SpinButton1DownClick() {
  std::int32_t year = YearEdit->GetValue();
  // The typed text goes before the accepted value: with 1987 typed over a value of 2000, one click
  // down gives 1986. The value from the line above is the starting point when no number can be
  // read.
  EditNumber(YearEdit, year);
  if (year - 1 > YearEdit->GetMinValue()) YearEdit->SetValue(year - 1);
}

void TDATA_DLG::SpinButton1UpClick() {
  std::int32_t year = YearEdit->GetValue();
  EditNumber(YearEdit, year);
  if (year + 1 < YearEdit->GetMaxValue()) YearEdit->SetValue(year + 1);
}

// ---------------------------------------------------------------- zone ---

void TDATA_DLG::ComboBox1Click() {
  const int row = ComboBox1->currentIndex();
  // Row 0 is the user's own zone and has no value to offer, so choosing it leaves the zone field
  // alone.
  if (row <= 0 || row >= TimeZoneRowCount) return;
  ShowZone(TimeZoneTable[static_cast<std::size_t>(row)].Value);
}

// The reverse of ComboBox1Click: finds the row for the zone in the fields. The match is exact, so
// a zone that is not in the table selects row 0.
void TDATA_DLG::SelectZoneItem() {
  const double zone = RadioButton1->isChecked() ? GreenEdit->GetValue() : -GreenEdit->GetValue();
  ComboBox1->setCurrentIndex(TimeZoneRowOf(zone));
}

// ---------------------------------------------------------- now and here ---

void TDATA_DLG::NowOnly1Click() {
  // Read once, so that date and time belong to the same moment even when midnight passes in
  // between.
  const QDateTime now = QDateTime::currentDateTime();
  NameEdit->setText(U("Cейчас..."));  // the first letter is a Latin C
  YearEdit->SetValue(now.date().year());
  MonthEdit->SetValue(now.date().month());
  DayEdit->SetValue(now.date().day());
  const QTime t = now.time();
  // Packs the time as h.mmss: 14:05:09 becomes 14 + 0.05 + 0.0009 = 14.0509.
  ShowTime(t.hour() + t.minute() / 100.0 + t.second() / 10000.0);
}

// Takes the home place but not its zone: the zone field stays, and only the row in ComboBox1 is
// matched to it.
void TDATA_DLG::HereOnly1Click() {
  const HomeLocationValues& home = HomeLocation();
  ShowLatitude(home.Latitude);
  ShowLongitude(home.Longitude);
  PlaceEdit->setText(Q(home.Place));
  SelectZoneItem();
}

void TDATA_DLG::HereandNow1Click() {
  NowOnly1Click();
  // Has to follow NowOnly1Click, which puts a name of its own into the field.
  NameEdit->setText(U("Здесь и сейчас..."));
  const HomeLocationValues& home = HomeLocation();
  ShowLatitude(home.Latitude);
  ShowLongitude(home.Longitude);
  PlaceEdit->setText(Q(home.Place));
  ShowZone(home.Zone);
  SelectZoneItem();
}

// -------------------------------------------------- atlas, home, address ---

namespace {

// Noon of the entered date (the edits' values as they stand).
double EnteredNoon(const TLongEditMask* y, const TLongEditMask* m, const TLongEditMask* d) {
  // Uses the accepted values, so the callers run TakeEntries first to have the typed date counted.
  return DateToCenturies(y->GetValue(), m->GetValue(), d->GetValue(), 12.0);
}

}  // namespace

void TDATA_DLG::ButtonChooseTownClick() {
  TakeEntries();
  std::string name = Utf8Truncate(PlaceEdit->text().toStdString(), AtlasPlaceMaxLength);
  double lat = RadioN->isChecked() ? LatEdit->GetValue() : -LatEdit->GetValue();
  double lon = RadioE->isChecked() ? LongEdit->GetValue() : -LongEdit->GetValue();
  // Undefined marks that no zone has been supplied. If it is still there after the choice, the
  // zone fields are left as they are.
  double zone = Undefined;
  const std::string defaultName = name;
  if (!ChooseTown(font(), defaultName, name, AtlasPlaceMaxLength, lat, lon, zone,
                  EnteredNoon(YearEdit, MonthEdit, DayEdit)))
    return;
  // Without both coordinates nothing is taken over, not even the name, so place and position
  // cannot come from different towns.
  if (IsUndefined(lat) || IsUndefined(lon)) return;
  PlaceEdit->setText(Q(name));
  ShowLatitude(lat);
  ShowLongitude(lon);
  if (!IsUndefined(zone)) {
    ShowZone(zone);
    SelectZoneItem();
  }
}

void TDATA_DLG::BitBtn10Click() {
  TakeEntries();
  EditHomeLocation(EnteredNoon(YearEdit, MonthEdit, DayEdit));
}

void TDATA_DLG::SpeedButton1Click() { EditAddress(font(), Address); }

void TDATA_DLG::SpeedButton34Click() {
  TDD_Favorite favorites(this);
  favorites.setFont(font());
  PlaceNearCursor(&favorites);
  TakeEntries();
  // The chart as it stands in the fields is handed over before the favourites open. TakeEntries is
  // used instead of CheckFields, so an incomplete date does not keep the user from picking a
  // favourite.
  TakeInto(favorites.InputChart);
  if (favorites.exec() != QDialog::Accepted) return;
  const ChartRecord& out = favorites.OutputChart;
  // Only moment, name and address come back; sex and relation keep what the dialog shows.
  ShowChart(out.Moment, out.AstName, out.Address);
}

// ------------------------------------------------ notes and the atlas program ---

std::string TDATA_DLG::NotesFile() const {
  // The accepted values are the starting point, and the typed numbers replace them below. The name
  // of the notes file is made from the name and date now in the fields, so editing these can lead
  // to another file.
  std::int32_t year = YearEdit->GetValue(), month = MonthEdit->GetValue(), day = DayEdit->GetValue();
  EditNumber(YearEdit, year);
  EditNumber(MonthEdit, month);
  EditNumber(DayEdit, day);
  return NotesFileName(ProgramFolder(), NameEdit->text().toStdString(), year, month, day).string();
}

void TDATA_DLG::BitBtn7Click() { EditNotesFile(NotesFile()); }

void TDATA_DLG::BitBtn8Click() {
  TakeEntries();
  // Made on the first click and kept for later ones. The answer does not come back through this
  // method but as a signal handled in WMVurLink.
  if (!vurChannel_) {
    vurChannel_ = std::make_unique<VurAnswerChannel>();
    connect(vurChannel_.get(), &VurAnswerChannel::message, this, [this](int w) { WMVurLink(w); });
  }
  if (!vurChannel_->IsOpen()) {
    ShowMessage(this, Q(vurChannel_->Error()), windowTitle(), MessageButtons::Ok, MessageIcon::Error);
    // Dropped only after its error text was shown, so that the next click tries a new channel.
    vurChannel_.reset();
    return;
  }
  const double lat = RadioN->isChecked() ? LatEdit->GetValue() : -LatEdit->GetValue();
  const double lon = RadioE->isChecked() ? LongEdit->GetValue() : -LongEdit->GetValue();
  const std::vector<std::string> args =
      VurArguments(ProgramFolder(), DayEdit->GetValue(), MonthEdit->GetValue(), YearEdit->GetValue(),
                   windowTitle().toStdString(), lat, lon);
  const FileResult started = StartVurProgram(args, {vurChannel_->EnvironmentEntry()});
  if (!started) ShowMessage(this, Q(started.message), windowTitle(), MessageButtons::Ok, MessageIcon::Error);
}

void TDATA_DLG::WMVurLink(int wParam) {
  // One answer at a time: a message box about it runs an event loop of its own.
  if (wParam != VurAnswerReady || takingVurAnswer_) return;
  // Put back to false on every way out, including the early return after a failed read. An answer
  // that arrives while the flag is set is ignored, not queued.
  const QScopedValueRollback<bool> busy(takingVurAnswer_, true);
  VurLinkRecord answer;
  const FileResult read = ReadVurLinkFile(std::filesystem::path(ProgramFolder()) / VurLinkFileName, answer);
  if (!read) {
    ShowMessage(this, Q(read.message), windowTitle(), MessageButtons::Ok, MessageIcon::Error);
    return;
  }
  const VurAnswerFields f = VurAnswerToFields(answer);
  PlaceEdit->setText(Q(f.Place));
  // Magnitude and side come as separate values, so they are set directly. Going through
  // ShowLatitude would derive the side from the sign, and a latitude of 0 marked north would turn
  // to S.
  LatEdit->SetValue(f.Latitude);
  (f.North ? RadioN : RadioS)->setChecked(true);
  LongEdit->SetValue(f.Longitude);
  (f.East ? RadioE : RadioW)->setChecked(true);
  GreenEdit->SetValue(f.Zone);
  (f.ZoneEast ? RadioButton1 : RadioButton2)->setChecked(true);
  SelectZoneItem();
}

// ---------------------------------------------------------- show function ---

bool EditChartData(int chartNo, const QFont& font, const std::string& caption, bool showDb,
                   bool allowDbWrite, bool showAddress, bool showPersonFields) {
  // Charts are numbered from 1 and slots from 0, so chart 1 is slot 0. A number outside the range
  // shows no dialog.
  if (chartNo < 1 || chartNo > ChartSlotCount) return false;
  // A reference into the program's own slot, not a copy: TakeInto changes the live chart. It is
  // called only after accept, so a cancelled dialog leaves the slot untouched.
  ChartRecord& chart = ChartSlot(chartNo - 1);
  TDATA_DLG dialog(QApplication::activeWindow());
  dialog.Prepare(chart, font, caption, showDb, allowDbWrite, showAddress, showPersonFields);
  // Placed after Prepare, which may have widened the dialog for its font.
  PlaceNearCursor(&dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.TakeInto(chart);
  // There may be no OperatingBase; when there is one, it is refreshed once the slot holds the new
  // data.
  if (OperatingBase) OperatingBase->RefreshFromCharts();
  return true;
}

}  // namespace orva
