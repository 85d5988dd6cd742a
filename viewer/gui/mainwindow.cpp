// The main window: span, step, Calculate, the aspect history list and the selected line's events.
#include "viewer/gui/mainwindow.h"

#include <atomic>

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "chartdata/gui/chartdatadialog.h"
#include "core/chart.h"
#include "core/conv.h"
#include "core/gui/fonts.h"
#include "core/gui/platform.h"
#include "core/timescale.h"
#include "core/aspects.h"
#include "viewer/gui/linedraw.h"
#include "viewer/gui/objectmaskdialog.h"
#include "viewer/gui/optionsdialog.h"
#include "viewer/gui/printwindow.h"
#include "viewer/gui/progresswindow.h"
#include "viewer/gui/techniquelistdialog.h"
#include "viewer/gui/timediagram.h"
#include "viewer/gui/timeaxisdraw.h"
#include "viewer/historytext.h"
#include "viewer/sampling.h"
#include "viewer/startup.h"
#include "viewer/techniqueprofiles.h"
#include "viewer/techniques.h"
#include "viewer/timeaxes.h"
#include "viewer/timebounds.h"
#include "viewer/timetexts.h"

namespace orva {

namespace {

// Text crosses from std::string to Qt as UTF-8, so strings that hold Cyrillic must be UTF-8 before
// they get here.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Forwards a calculation's progress and adds the window's own stop (closing the window).
class ProgressRelay : public CalculationProgress {
 public:
  // The stop flag is held by reference and belongs to the window, so the window must outlive the
  // worker; its destructor joins the thread for that. The target may be null, in which case the
  // calculation runs without a progress display but can still be stopped.
  ProgressRelay(CalculationProgress* target, const std::atomic<bool>& stop)
      : target_(target), stop_(stop) {}
  void Start(const std::string& caption, const std::string& text, bool showBreak) override {
    if (target_) target_->Start(caption, text, showBreak);
  }
  void SetProgress(int percent) override {
    if (target_) target_->SetProgress(percent);
  }
  void Stop() override {
    if (target_) target_->Stop();
  }
  // The window's flag counts even with no target. Either source is enough to break the calculation
  // off, and the loop sees it the next time it asks.
  bool Broken() const override { return stop_.load() || (target_ && target_->Broken()); }

 private:
  CalculationProgress* target_;
  const std::atomic<bool>& stop_;
};

constexpr const char* kHistoryTitle = "Список Аспектов";
constexpr const char* kIncompleteHistoryTitle = "Список Аспектов (неполный: расчёт прерван)";

// SP_CustomBase stands for "no icon" here, so that value cannot be used to request a real one. The
// parent's style supplies the icon, so the parent must not be null when an icon is given.
QPushButton* Button(QWidget* parent, const char* name, const char* caption,
                    QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  if (icon != QStyle::SP_CustomBase) b->setIcon(parent->style()->standardIcon(icon));
  return b;
}

}  // namespace

// ------------------------------------------------------------------ paint box ---

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt sends move events only while a mouse button is held, and the date under
  // the pointer would not follow a plain hover.
  setMouseTracking(true);
  // Qt no longer erases the background before a paint, so paintEvent must cover the whole
  // rectangle itself on every path.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Filled before the handler is tested: with no handler, or a handler that draws nothing because
  // no line is selected, old pixels would otherwise stay.
  p.fillRect(rect(), palette().window());
  if (!OnPaint) return;
  PainterCanvas c(p);
  c.font.name = font().family().toStdString();
  OnPaint(c, rect());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
  QWidget::mouseMoveEvent(e);
}

// ---------------------------------------------------------------- main window ---

TForm1::TForm1(TScanList& scans, CalculationProgress* progress, QWidget* parent)
    : TOrvaFontForm(parent, Qt::Window), scans_(scans), progress_(progress) {
  setObjectName("Form1");
  setWindowTitle("Aspect History Viewer");
  resize(741, 572);

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("Splitter1");
  outer->addWidget(splitter, 1);

  QFont listFont("DejaVu Sans");
  listFont.setStyleHint(QFont::SansSerif);
  listFont.setPixelSize(15);

  // A list in its frame.
  auto framedList = [&](QGroupBox*& frame, const char* frameName, const char* title,
                        QListWidget*& list, const char* listName) {
    // The references passed in are set to the new frame and list, so the window's members are
    // valid as soon as the call returns.
    frame = new QGroupBox(title, splitter);
    frame->setObjectName(frameName);
    list = new QListWidget(frame);
    list->setObjectName(listName);
    list->setFont(listFont);
    (new QVBoxLayout(frame))->addWidget(list);
  };
  framedList(GroupBox2, "GroupBox2", "Aspect History", ListBox1, "ListBox1");
  framedList(GroupBox3, "GroupBox3", "Details", ListBox2, "ListBox2");

  GroupBox1 = new QGroupBox("Diagram", splitter);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setMinimumHeight(120);
  PaintBox1 = new TPaintBox(GroupBox1);
  PaintBox1->setObjectName("PaintBox1");
  StaticText1 = new QLabel("....", GroupBox1);
  StaticText1->setObjectName("StaticText1");
  auto* g1 = new QVBoxLayout(GroupBox1);
  g1->addWidget(PaintBox1, 1);
  g1->addWidget(StaticText1);
  // The three frames already have the splitter as parent; adding them again fixes their order from
  // top to bottom as history, details, diagram. The sizes set next are matched by that order, so
  // they must come after.
  splitter->addWidget(GroupBox2);
  splitter->addWidget(GroupBox3);
  splitter->addWidget(GroupBox1);
  splitter->setSizes({200, 150, 200});

  auto* panel = new QWidget(this);
  panel->setObjectName("Panel1");
  panel->setFixedWidth(137);
  outer->addWidget(panel);
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(2, 2, 2, 2);

  BitBtn4 = Button(panel, "BitBtn4", "Natal", QStyle::SP_FileDialogDetailedView);
  BitBtn12 = Button(panel, "BitBtn12", "", QStyle::SP_FileDialogListView);
  BitBtn12->setToolTip("Natal objects");
  auto* natalRow = new QHBoxLayout;
  natalRow->addWidget(BitBtn4, 1);
  natalRow->addWidget(BitBtn12);
  col->addLayout(natalRow);
  BitBtn2 = Button(panel, "BitBtn2", "TMin");
  BitBtn3 = Button(panel, "BitBtn3", "TMax");
  col->addWidget(BitBtn2);
  col->addWidget(BitBtn3);
  Label1 = new QLabel("Time step", panel);
  Label1->setObjectName("Label1");
  col->addWidget(Label1);
  ComboBox1 = new QComboBox(panel);
  ComboBox1->setObjectName("ComboBox1");
  // The position of an entry is the step index that goes to the sampling grid and into a saved
  // profile. Reordering the texts would change the meaning of indices already stored.
  for (const char* t : TimeStepTexts) ComboBox1->addItem(t);
  col->addWidget(ComboBox1);
  BitBtn1 = Button(panel, "BitBtn1", "Techniques");
  col->addWidget(BitBtn1);
  BitBtn10 = Button(panel, "BitBtn10", "", QStyle::SP_DialogOpenButton);
  BitBtn10->setToolTip("Techniques Profile");
  BitBtn11 = Button(panel, "BitBtn11", "", QStyle::SP_DialogSaveButton);
  BitBtn11->setToolTip("Techniques Profile");
  auto* profileRow = new QHBoxLayout;
  profileRow->addWidget(BitBtn10);
  profileRow->addWidget(BitBtn11);
  col->addLayout(profileRow);
  BitBtn5 = Button(panel, "BitBtn5", "Calculate", QStyle::SP_MediaPlay);
  BitBtn5->setMinimumHeight(36);
  col->addWidget(BitBtn5);
  BitBtn6 = Button(panel, "BitBtn6", "Options");
  col->addWidget(BitBtn6);
  GroupBox4 = new QGroupBox("Services", panel);
  GroupBox4->setObjectName("GroupBox4");
  auto* services = new QVBoxLayout(GroupBox4);
  BitBtn7 = Button(GroupBox4, "BitBtn7", "Print", QStyle::SP_FileDialogContentsView);
  BitBtn8 = Button(GroupBox4, "BitBtn8", "Diagram", QStyle::SP_FileDialogInfoView);
  BitBtn9 = Button(GroupBox4, "BitBtn9", "Wheel");
  BitBtn9->setVisible(false);
  services->addWidget(BitBtn7);
  services->addWidget(BitBtn8);
  services->addWidget(BitBtn9);
  col->addWidget(GroupBox4);
  col->addStretch(1);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(300);

  connect(BitBtn5, &QPushButton::clicked, this, &TForm1::BitBtn5Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TForm1::BitBtn4Click);
  connect(BitBtn12, &QPushButton::clicked, this, &TForm1::BitBtn12Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
  connect(BitBtn6, &QPushButton::clicked, this, &TForm1::BitBtn6Click);
  connect(BitBtn10, &QPushButton::clicked, this, &TForm1::BitBtn10Click);
  connect(BitBtn11, &QPushButton::clicked, this, &TForm1::BitBtn11Click);
  connect(BitBtn7, &QPushButton::clicked, this, &TForm1::BitBtn7Click);
  connect(BitBtn8, &QPushButton::clicked, this, &TForm1::BitBtn8Click);
  // The details follow the selected line. The current row alone is no choice: the list takes its
  // first row as current whenever it gains the focus without one.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TForm1::ListBox1Click);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  // The paint box knows nothing of lines or times; it calls back into the window. Capturing the
  // window is sound because the box is its descendant and is destroyed with it.
  PaintBox1->OnPaint = [this](Canvas& c, const QRect& r) { PaintBox1Paint(c, r); };
  PaintBox1->OnMouseMove = [this](int x, int y) { PaintBox1MouseMove(x, y); };

  CompleteDesign();
  FormCreate();
  Timer1->start();
  // Called once directly so that Print and Diagram start out disabled, not 300 ms later at the
  // first tick.
  Timer1Timer();

  CentreOnScreen(this);
}

TForm1::~TForm1() {
  // The worker uses members of this window, and destroying a std::thread that is still joinable
  // ends the program, so the join must happen before the members go.
  StopWorker();
}

void TForm1::FormCreate() {
  EnsureSymbolFont(this);
  // Start moment from the transit chart, end moment a year later (zone 0, no place yet).
  TMinMoment = ChartSlot(2).Moment;
  TMaxMoment = MomentRecord{};
  // The span is 365 days, not a calendar year: a start on 1 January 2024, a leap year, gives an
  // end on 31 December 2024.
  CenturiesToMoment(TMaxMoment, MomentToCenturies(TMinMoment) + 365.0 * OneDay);
  // TMaxMoment is the end the user asked for, EndMoment the end that was sampled. They agree until
  // a calculation replaces the second with the end of its grid; the axis, the pointer's date and
  // the time diagram use EndMoment.
  EndMoment = TMaxMoment;
  ComboBox1->setCurrentIndex(DefaultTimeStepIndex);

  setWindowTitle("OrvaS");
  BitBtn4->setText(QString::fromUtf8("Натал"));
  Label1->setText(QString::fromUtf8("Шаг"));
  BitBtn1->setText(QString::fromUtf8("Техники"));
  BitBtn5->setText(QString::fromUtf8("Вычислить"));
  BitBtn6->setText(QString::fromUtf8("Установки"));
  GroupBox4->setTitle(QString());
  BitBtn7->setText(QString::fromUtf8("Печать"));
  BitBtn8->setText(QString::fromUtf8("Диаграмма"));
  BitBtn9->setText(QString::fromUtf8("Круги"));
  GroupBox2->setTitle(QString::fromUtf8(kHistoryTitle));
  GroupBox3->setTitle(QString::fromUtf8("В Деталях"));
  GroupBox1->setTitle(QString::fromUtf8("Диаграмма"));
}

// Called whenever an input of the calculation may have changed, so that no result stands beside
// settings it was not computed from. The list rows go before the lines they stand for, and the
// repaint is only scheduled, so it runs when no line is left to draw.
void TForm1::ClearResults() {
  GroupBox2->setTitle(QString::fromUtf8(kHistoryTitle));
  ListBox1->clear();
  ListBox2->clear();
  Lines.clear();
  PaintBox1->update();
}

// Row k of the history list is Lines[k], which holds because both are filled in one order and
// cleared together. The pointer is owned by Lines and must not be kept past the next clearing or
// calculation. Null means nothing is selected.
const TOrvaDDyn* TForm1::SelectedLine() const {
  const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
  if (selected.isEmpty()) return nullptr;
  const int row = ListBox1->row(selected.front());
  if (row < 0 || row >= static_cast<int>(Lines.size())) return nullptr;
  return Lines[static_cast<std::size_t>(row)].get();
}

void TForm1::SetCommandsEnabled(bool on) {
  // The casts give the braced list a single element type, as it mixes buttons with a combo box.
  for (QWidget* w : {static_cast<QWidget*>(BitBtn4), static_cast<QWidget*>(BitBtn12),
                     static_cast<QWidget*>(BitBtn2), static_cast<QWidget*>(BitBtn3),
                     static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(BitBtn1),
                     static_cast<QWidget*>(BitBtn10), static_cast<QWidget*>(BitBtn11),
                     static_cast<QWidget*>(BitBtn5), static_cast<QWidget*>(BitBtn6)}) {
    w->setEnabled(on);
  }
  // Print and Diagram depend on calculating_ as well as on the lines, so callers must set that
  // flag before calling here.
  Timer1Timer();
}

// Polled by the timer and also called directly after a change. Printing and the diagram need at
// least one line and no running calculation, since Lines is refilled when one ends.
void TForm1::Timer1Timer() {
  const bool any = !Lines.empty() && !calculating_;
  BitBtn7->setEnabled(any);
  BitBtn8->setEnabled(any);
}

void TForm1::BitBtn5Click() {
  if (calculating_) return;
  // Cleared before the grid is made, so a span or step that is refused leaves the lists empty
  // rather than showing the previous history.
  ClearResults();
  SamplingGrid grid;
  std::string error;
  if (!MakeSamplingGrid(MomentToCenturies(TMinMoment), MomentToCenturies(TMaxMoment),
                        ComboBox1->currentIndex(), grid, error)) {
    ShowMessage(this, Q(error));
    return;
  }
  // The end bound is copied first so that its other fields come along; then the instant is
  // replaced by the end the grid arrived at.
  EndMoment = TMaxMoment;
  CenturiesToMoment(EndMoment, grid.T2);

  // Set before the commands are disabled, because that call also refreshes Print and Diagram from
  // this flag.
  calculating_ = true;
  SetCommandsEnabled(false);
  // A stop from an earlier attempt to close stays set if the window remained open after a failed
  // save. Left so, it would break the new calculation off at once.
  stop_.store(false);
  // The worker gets copies of what it reads; the technique list stays untouched while the
  // commands that change it are disabled.
  auto result = std::make_shared<LineList>();
  const ChartRecord natal = ChartSlot(0);
  const MomentRecord local = TMinMoment;
  auto relay = std::make_shared<ProgressRelay>(progress_, stop_);
  QPointer<TForm1> self(this);
  SamplingOptions options;
  options.memoryBudget = memoryBudget;
  // The thread fills its own result list and never touches Lines or a widget; the shared pointers
  // keep list and relay alive until the last user is done. worker_ must not be joinable here, as
  // assigning to a running std::thread ends the program: calculating_ turns false only after a
  // join, and the check at the top relies on that.
  worker_ = std::thread([self, this, natal, local, grid, result, relay, options] {
    const CalculationResult outcome = CalculateAll(scans_, natal, local, grid, relay.get(), *result, options);
    // The queued call moves the hand-over to the window's own thread, where widgets may be
    // changed. It can be delivered long after the worker has ended, even after StopWorker has
    // joined it.
    QMetaObject::invokeMethod(
        this, [self, result, outcome] {
          if (self) self->FinishCalculation(result, outcome);
        },
        Qt::QueuedConnection);
  });
}

// Runs on the window's thread once the worker has posted its outcome. Lines from a calculation
// that was broken off are shown too, under the title that marks them incomplete.
void TForm1::FinishCalculation(std::shared_ptr<LineList> lines, CalculationResult outcome) {
  const bool completed = outcome;
  // A history stopped short lists only the techniques sampled to the end: the list's title says
  // so until the results are cleared.
  if (!completed) GroupBox2->setTitle(QString::fromUtf8(kIncompleteHistoryTitle));
  // The thread has nothing left to do but return, so the wait is short. It is already joined when
  // StopWorker ran for a close that was then refused.
  if (worker_.joinable()) worker_.join();
  // The rows are added in the order of Lines, which SelectedLine depends on to find a line by its
  // row.
  Lines = std::move(*lines);
  std::string text;
  for (const auto& line : Lines) {
    GetLineTextWithScan(*line, text);
    ListBox1->addItem(Q(text));
  }
  // Reset before the commands are enabled, so that Print and Diagram come back in the same call.
  calculating_ = false;
  SetCommandsEnabled(true);
  // Disabled, the Calculate button handed the focus on to the list; it takes it back, so that the
  // list does not mark its first line on the window's next activation.
  if (focusWidget() == ListBox1) BitBtn5->setFocus(Qt::OtherFocusReason);
  // A budget of zero means the default one, so the message names the amount that actually applied.
  if (outcome.end == CalculationResult::End::OverBudget)
    ShowMessage(this, Q(OverBudgetMessage(memoryBudget > 0 ? memoryBudget : DefaultMemoryBudget())));
  // Emitted last, so a receiver finds the lists, titles and buttons in their final state.
  emit calculationFinished(completed);
}

// Blocks the window until the calculation notices the flag through the relay. The queued
// FinishCalculation is not withdrawn: if the window stays open, it still arrives, lists the lines
// and enables the commands again.
void TForm1::StopWorker() {
  if (!worker_.joinable()) return;
  stop_.store(true);
  worker_.join();
  calculating_ = false;
  // The worker's own hiding of the progress window is still queued: no window may stay.
  if (progress_) progress_->Stop();
}

void TForm1::closeEvent(QCloseEvent* e) {
  // Stopped before the question, so the worker is no longer reading the technique list while it is
  // being saved. The calculation is therefore ended even if the window then stays open.
  StopWorker();
  if (!AskToSaveTechniqueSettings()) {
    // Reached only when saving was wanted and failed; the window stays so that the settings are
    // not lost.
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);  // a dialog's close would ask reject(); the main window just closes
}

void TForm1::keyPressEvent(QKeyEvent* e) {
  // A dialog answers Escape by rejecting itself, which would take the main window away without the
  // steps in closeEvent. The key is consumed here instead.
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    return;
  }
  TOrvaFontForm::keyPressEvent(e);
}

// The time bounds: the bound is edited as the scratch chart 5, then the two are settled.
namespace {

// The dialog works on a chart slot, so the bound is copied into slot 5 and copied back only when
// confirmed; after a cancel it is unchanged. The dialog counts charts from 1, hence 6 for slot 5,
// just as the natal chart in slot 0 is passed as 1.
bool EditTimeBound(QWidget* window, MomentRecord& bound, const char* name) {
  ChartRecord& scratch = ChartSlot(5);
  scratch.Moment = bound;
  scratch.AstName = name;
  if (!EditChartData(6, window->font(), name, false, false, false, false)) return false;
  bound = scratch.Moment;
  return true;
}

}  // namespace

void TForm1::BitBtn2Click() {
  if (!EditTimeBound(this, TMinMoment, "TMin")) return;
  // The flag tells which bound was just edited: true for the start, false for the end. After a
  // cancel neither the bounds nor the results are touched.
  SettleTimeBounds(TMinMoment, TMaxMoment, true);
  ClearResults();
}

void TForm1::BitBtn3Click() {
  if (!EditTimeBound(this, TMaxMoment, "TMax")) return;
  SettleTimeBounds(TMinMoment, TMaxMoment, false);
  ClearResults();
}

void TForm1::BitBtn4Click() {
  if (!EditChartData(1, font(), "Natal", true, true, true, false)) return;
  // The dialog changes the birth data in slot 0, but the positions stored there still belong to
  // the old data until this runs.
  RecomputeNatalChart();
  ClearResults();
}

void TForm1::ListBox1Click() {
  // Emptied before the selection is examined, so losing the selection also removes the details and
  // blanks the diagram.
  ListBox2->clear();
  PaintBox1->update();
  const TOrvaDDyn* line = SelectedLine();
  if (!line) return;
  // All times in this window are shown in the zone of the start moment, including the axis, the
  // pointer's date and the printed history. Changing it in one place would make the same event
  // show different times.
  const double zone = MomentZone(TMinMoment);
  std::string text;
  for (const TOrvaSSingleEvent& e : line->Events()) {
    GetEventText(e, 0, text, zone);
    ListBox2->addItem(Q(text));
  }
}

void TForm1::PaintBox1Paint(Canvas& canvas, const QRect& client) {
  const TOrvaDDyn* line = SelectedLine();
  // Returns before the white fill, so without a selection the box keeps the window colour.
  if (!line) return;
  canvas.brushColour = 0xFFFFFF;
  canvas.FillRect(client);
  // The drawing is laid out on a grid from 1 to 100 that is mapped onto the client area: the curve
  // takes 1 to 70 downwards and the time axis 70 to 100. They share the full width, so a point on
  // the curve stands above its time.
  const Rect world{1, 1, 100, 100};
  // Right and bottom are left plus width and top plus height, as the drawing functions expect.
  // QRect::right() would be one less: for left 0 and width 300 it gives 299, not 300.
  const Rect c{client.left(), client.top(), client.left() + client.width(),
               client.top() + client.height()};
  auto toQ = [](const Rect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); };
  DrawLineDeviation(*line, canvas, toQ(MapRect(world, Rect{1, 1, 100, 70}, c)));
  // The curve drawing leaves the pen in the colour of its event marks, so it is set back to black
  // for the axis.
  canvas.pen.width = 1;
  canvas.pen.colour = 0;
  DrawHorizontalTimeAxis(canvas, toQ(MapRect(world, Rect{1, 70, 100, 100}, c)), DiagramFontName,
                         MomentToCenturies(TMinMoment), MomentToCenturies(EndMoment),
                         MomentZone(TMinMoment));
}

void TForm1::PaintBox1MouseMove(int x, int /*y*/) {
  if (!SelectedLine()) return;
  const double t1 = MomentToCenturies(TMinMoment), t2 = MomentToCenturies(EndMoment);
  const int w = PaintBox1->width();
  // The width is the divisor of the next step. On this return, as when nothing is selected, the
  // label keeps its last text.
  if (w <= 0) return;
  // The pointer's place is turned into a time in proportion: with a box 730 pixels wide and a span
  // of 365 days, x = 100 lies 50 days after the start.
  const double T = t1 + (t2 - t1) * x / w;
  std::string text;
  FormatLocalDateTime(1, true, text, T, MomentZone(TMinMoment));
  StaticText1->setText(Q(text));
}

void TForm1::BitBtn7Click() {
  std::vector<std::string> text;
  BuildHistoryText(Lines, MomentZone(TMinMoment), text);
  ShowPrintPreview(this, text);
}

void TForm1::BitBtn8Click() { ShowTimeDiagram(this, scans_, Lines, TMinMoment, EndMoment); }

}  // namespace orva

namespace orva {

// ------------------------------------------------------- technique commands ---

namespace {

// Loading and saving share folder, filter and suffix, so a profile that was saved is offered again
// when loading.
FileDialogRequest ProfileRequest(const char* caption) {
  FileDialogRequest r;
  r.caption = caption;
  r.folder = Q(ProgramFolder());
  r.filter = ProfileFilter;
  r.defaultSuffix = ProfileSuffix;
  r.forceSuffix = true;
  return r;
}

}  // namespace

// Recomputes slot 0 in place and leaves the displayed history alone, so a caller must also clear
// the results.
void TForm1::RecomputeNatalChart() { CalcChartEx(ChartSlot(0), 0, 1, Undefined); }

void TForm1::BitBtn12Click() {
  ChartRecord& natal = ChartSlot(0);
  const std::string formula = CurrentFormulaString();
  // A copy is needed because the dialog edits the chart's own mask in place. The formula is
  // remembered for the same reason: it is a current setting that can differ once the dialog
  // returns.
  const ObjectMask before = natal.Mask;
  EditObjectMask(natal.Mask, font(), Q(natal.AstName) + " objects", true, this);
  // The chart holds only the objects it was computed for: an object wanted now that was not has
  // no position yet, and a new formula moves the formula point.
  bool newlyWanted = false;
  // Only a change from zero to nonzero calls for a computation. An object switched off, say from 1
  // to 0, keeps a valid position that is simply no longer wanted.
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] == 0 && natal.Mask[i] != 0) newlyWanted = true;
  if (newlyWanted || CurrentFormulaString() != formula) RecomputeNatalChart();
  ClearResults();
}

void TForm1::BitBtn1Click() {
  // The list is edited in place, so the history is cleared whatever the dialog's outcome was.
  EditScanList(font(), scans_, 0, nullptr, this);
  ClearResults();
}

void TForm1::BitBtn6Click() {
  if (!ShowOptionsDialog(font(), this)) return;
  // The next calculation must not mix the new settings with positions computed under the old.
  RecomputeNatalChart();
  ClearResults();
}

void TForm1::BitBtn11Click() {
  const QString name = CurrentPlatform().SaveFileName(this, ProfileRequest("Save Techniques Profile"));
  if (name.isEmpty()) return;
  TechniqueProfile profile;
  profile.TmeStep = ComboBox1->currentIndex();
  // A profile keeps the length of the span in days, not its two dates, so it can be applied to any
  // start moment.
  profile.TimeSpan = (MomentToCenturies(TMaxMoment) - MomentToCenturies(TMinMoment)) / OneDay;
  std::string error;
  if (!SaveTechniqueProfile(name.toStdString(), profile, scans_, &error))
    ShowMessage(this, Q(error), QString(), MessageButtons::Ok, MessageIcon::Error);
}

void TForm1::BitBtn10Click() {
  const QString name = CurrentPlatform().OpenFileName(this, ProfileRequest("Load Techniques Profile"));
  if (name.isEmpty()) return;
  TechniqueProfile profile;
  std::string error;
  // On failure the step, the bounds and the displayed history are left as they were.
  if (!LoadTechniqueProfile(name.toStdString(), scans_, profile, &error)) {
    ShowMessage(this, Q(error), QString(), MessageButtons::Ok, MessageIcon::Error);
    return;
  }
  ComboBox1->setCurrentIndex(profile.TmeStep);
  // The start stays and the end follows from the stored length: a profile with 30 days ends 30
  // days after the current start. The length comes from a file and could put the end before the
  // start, so the pair is ordered before anything uses it.
  CenturiesToMoment(TMaxMoment, MomentToCenturies(TMinMoment) + profile.TimeSpan * OneDay);
  OrderTimeBounds(TMinMoment, TMaxMoment);
  ClearResults();
}

// True means the window may close: either saving was declined or it succeeded. False comes only
// from a failed save, and the user can still leave by closing again and answering no.
bool TForm1::AskToSaveTechniqueSettings() {
  if (ShowMessage(this, QString::fromUtf8("Сохранить установки?"), QString(), MessageButtons::YesNo) !=
      MessageResult::Yes)
    return true;
  std::string error;
  if (scans_.SaveSettings(ProgramFolder() + TechniquesFileName, &error)) return true;
  ShowMessage(this, Q(error) + "\nThe technique settings were not saved.", QString(), MessageButtons::Ok,
              MessageIcon::Error);
  return false;
}

}  // namespace orva
