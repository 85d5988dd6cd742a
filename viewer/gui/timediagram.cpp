// The time diagram window: bands, rows, the lines' curves and event marks, the time axis, the
// marker with the events near it, and the picture export.
#include "viewer/gui/timediagram.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/timescale.h"
#include "viewer/gui/linedraw.h"
#include "viewer/gui/pictureexport.h"
#include "viewer/gui/printwindow.h"
#include "viewer/gui/timeaxisdraw.h"
#include "viewer/techniques.h"
#include "viewer/timeaxes.h"
#include "viewer/timediagramlayout.h"
#include "viewer/timetexts.h"

namespace orva {

namespace {

// Builds and runs the time diagram window, in which each technique gets a band of rows and each
// line is drawn in the row assigned to it. LayoutDiagramRows fixes the row count and must run
// before a paint; DrawDiagram then draws axis, curves, event marks, bands and marker for the
// window, a picture or the printer alike. Only the window's own paint stores the rows' rectangle,
// which the mouse handlers use to turn a pixel into a time. A released button sets the marker,
// which causes a repaint and refills the event list.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Built from left, top, width and height because Right and Bottom lie one past the last pixel,
// whereas QRect::right() would be left + width - 1.
QRect ToQRect(const Rect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

constexpr Colour Black = 0;
constexpr Colour Red = ColourOf(255, 0, 0);
constexpr Colour Silver = ColourOf(192, 192, 192);
// Band colours, toggled from the first band on.
constexpr Colour BandColour[2] = {ColourOf(212, 226, 212), ColourOf(255, 226, 220)};

}  // namespace

// The curve summaries of the window's lines, made on all cores when the window opens.
class CurveSummaries {
 public:
  // Fills one slot per line, in the order of lines. The shared counter gives each index to exactly
  // one thread, so the threads write to different slots and need no lock. All of them are joined
  // before the constructor returns, since they work on its local variables by reference.
  explicit CurveSummaries(const LineList& lines) : summaries_(lines.size()) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t k; (k = next++) < lines.size();)
        summaries_[k] = std::make_unique<CurveSummary>(*lines[k]);
    };
    // hardware_concurrency may return 0 when the count is unknown; the lower bound then leaves the
    // work to the calling thread.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works too. Three lines on eight threads start two
    // helpers, so no thread is made without a line to work on.
    for (unsigned t = 1; t < threads && t < lines.size(); ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
  }
  // k is the position in the list given to the constructor, so that list must not be reordered
  // while the summaries are in use. An index beyond it gives null.
  const CurveSummary* Of(std::size_t k) const { return k < summaries_.size() ? summaries_[k].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<CurveSummary>> summaries_;
};

// ---------------------------------------------------------------- paint box ---

TDiagramPaintBox::TDiagramPaintBox(QWidget* owner) : TFlickerFreePaintBox(owner) {
  // Without tracking, Qt reports moves only while a button is held, and the time read-out would
  // not follow the pointer.
  setMouseTracking(true);
}

void TDiagramPaintBox::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
  TFlickerFreePaintBox::mouseMoveEvent(e);
}

void TDiagramPaintBox::mouseReleaseEvent(QMouseEvent* e) {
  // The button is not examined: releasing any of them reports the position.
  if (OnMouseUp) OnMouseUp(e->position().toPoint().x(), e->position().toPoint().y());
  TFlickerFreePaintBox::mouseReleaseEvent(e);
}

// ------------------------------------------------------------------- window ---

TWOrvaS_Diagr::TWOrvaS_Diagr(TScanList& scans, LineList& lines, const MomentRecord& start,
                             const MomentRecord& end, QWidget* owner)
    : TOrvaFontForm(owner, Qt::Dialog | Qt::WindowStaysOnTopHint),
      StartMoment(start),
      EndMoment(end),
      scans_(scans),
      lines_(lines),
      curves_(std::make_unique<CurveSummaries>(lines)) {
  setObjectName("WOrvaS_Diagr");
  resize(736, 590);
  // The spans must be set before FitTopRow below, which formats sample dates starting from T1.
  T1 = MomentToCenturies(StartMoment);
  T2 = MomentToCenturies(EndMoment);

  auto* top = new QWidget(this);
  top->setObjectName("Panel1");
  BitBtn1 = new QPushButton(top);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  BitBtn1->setToolTip("BMP Format");
  BitBtn2 = new QPushButton(top);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  BitBtn2->setToolTip("Printer");
  BitBtn3 = new QPushButton("Close", top);
  BitBtn3->setObjectName("BitBtn3");
  StaticText1 = new QLabel("....", top);
  StaticText1->setObjectName("StaticText1");
  StaticText1->setFrameShape(QFrame::Box);
  Label1 = new QLabel("Lines", top);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  SpinEdit1 = new QSpinBox(top);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setRange(1, 50);
  SpinEdit1->setValue(7);
  Label3 = new QLabel("Style", top);
  Label3->setObjectName("Label3");
  ComboBox1 = new QComboBox(top);
  ComboBox1->setObjectName("ComboBox1");
  Label2 = new QLabel("Font", top);
  Label2->setObjectName("Label2");
  SpinEdit2 = new QSpinBox(top);
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setRange(3, 27);
  SpeedButton1 = new QToolButton(top);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText("B");
  QFont bold = SpeedButton1->font();
  bold.setBold(true);
  SpeedButton1->setFont(bold);
  SpeedButton1->setCheckable(true);

  auto* row = new QHBoxLayout(top);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(4);
  row->addWidget(BitBtn1);
  row->addWidget(BitBtn2);
  row->addWidget(BitBtn3);
  row->addWidget(StaticText1, 1);
  row->addWidget(Label1);
  row->addWidget(SpinEdit1);
  row->addWidget(Label3);
  row->addWidget(ComboBox1);
  row->addWidget(Label2);
  row->addWidget(SpinEdit2);
  row->addWidget(SpeedButton1);

  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setHandleWidth(3);
  Splitter1->setStyleSheet("QSplitter::handle { background: yellow; }");
  ScrollBox1 = new QScrollArea(Splitter1);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setWidgetResizable(true);
  // Made without a parent; setWidget hands it to the scroll area, which then owns it.
  PaintBox1 = new TDiagramPaintBox;
  PaintBox1->setObjectName("PaintBox1");
  ScrollBox1->setWidget(PaintBox1);
  GroupBox1 = new QGroupBox("Phenomens", Splitter1);
  GroupBox1->setObjectName("GroupBox1");
  ListBox1 = new QListWidget(GroupBox1);
  ListBox1->setObjectName("ListBox1");
  auto* g = new QVBoxLayout(GroupBox1);
  g->setContentsMargins(4, 2, 4, 4);
  g->addWidget(ListBox1);
  Splitter1->addWidget(ScrollBox1);
  Splitter1->addWidget(GroupBox1);
  // Extra height goes to the diagram, while the event list keeps its size until the splitter is
  // moved.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setSizes({590 - 81, 81});

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(top);
  col->addWidget(Splitter1, 1);

  FormCreate();
  FitTopRow();

  // Connected only after FormCreate has filled the controls. Otherwise its setValue, addItem and
  // setCurrentIndex calls would run the handlers, and the font size as clamped to 3..27 would be
  // written back to the settings merely by opening the window.
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int) { SpinEdit1Change(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int) { ComboBox1Change(); });
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this](int) { SpinEdit2Change(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, &TWOrvaS_Diagr::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TWOrvaS_Diagr::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TWOrvaS_Diagr::BitBtn3Click);
  PaintBox1->OnPaint = [this](TFlickerFreePaintBox*, Canvas& c) { PaintBox1Paint(c); };
  PaintBox1->OnMouseMove = [this](int x, int y) { PaintBox1MouseMove(x, y); };
  PaintBox1->OnMouseUp = [this](int x, int y) { PaintBox1MouseUp(x, y); };
  CompleteDesign();
}

// Defaulted here, where CurveSummaries is a complete type, as the unique_ptr needs for deleting
// it.
TWOrvaS_Diagr::~TWOrvaS_Diagr() = default;

void TWOrvaS_Diagr::FormCreate() {
  const LineSettings& ls = CurrentLineSettings();
  setWindowTitle(QString::fromUtf8("Диаграмма Дравник"));
  BitBtn3->setText(QString::fromUtf8("Закрыть"));
  Label1->setText(QString::fromUtf8("Количество линий"));
  Label3->setText(QString::fromUtf8("Стиль"));
  ComboBox1->clear();
  ComboBox1->addItem(QString::fromUtf8("Вертикальный"));
  ComboBox1->addItem(QString::fromUtf8("Горизонтальный"));
  // The item's index is the style number used by DrawDiagram, 0 vertical and 1 horizontal, so the
  // order of the two items matters.
  ComboBox1->setCurrentIndex(0);
  Label2->setText(QString::fromUtf8("Шрифт"));
  SpinEdit2->setValue(ls.diagramFontSize);
  SpeedButton1->setChecked(ls.diagramFontBold);
  // Undefined means no marker; none is drawn until a mouse button is released on the diagram.
  MarkerTime = Undefined;
}

void TWOrvaS_Diagr::showEvent(QShowEvent* e) {
  // Rows are assigned before the base class handles the event, so the first paint already finds
  // them.
  FormShow();
  TOrvaFontForm::showEvent(e);
}

void TWOrvaS_Diagr::changeEvent(QEvent* e) {
  // The minimum widths are measured in the current font and would be wrong after a change.
  // ShowTimeDiagram relies on this, as it sets the font after construction.
  if (e->type() == QEvent::FontChange) FitTopRow();
  TOrvaFontForm::changeEvent(e);
}

void TWOrvaS_Diagr::FitTopRow() {
  FitButtonToText(BitBtn3);
  // The read-out: the widest of a week of dates.
  int widest = 0;
  std::string text;
  for (int day = 0; day < 7; ++day) {
    // Reserving the widest sample keeps the top row from shifting as the pointer moves and the
    // text changes.
    FormatLocalDateTime(1, true, text, T1 + day * OneDay, MomentZone(StartMoment));
    widest = std::max(widest, StaticText1->fontMetrics().horizontalAdvance(Q(text)));
  }
  const int frame = 2 * StaticText1->frameWidth() + StaticText1->fontMetrics().horizontalAdvance('x');
  StaticText1->setMinimumWidth(widest + frame);
  // "Количество линий" goes into two lines: as wide as its longer word.
  int word = 0;
  // A wrapped label can break only between words, so its longest word is the least width that
  // shows it whole.
  for (const QString& w : Label1->text().split(' ')) word = std::max(word, Label1->fontMetrics().horizontalAdvance(w));
  Label1->setMinimumWidth(word);
}

void TWOrvaS_Diagr::FormShow() { LayoutDiagramRows(); }

void TWOrvaS_Diagr::LayoutDiagramRows() {
  // The qualification is needed: inside the class the plain name would find this method instead of
  // the free function.
  Lines = orva::LayoutDiagramRows(scans_, lines_, SpinEdit1->value());
}

int TWOrvaS_Diagr::Style() const { return ComboBox1->currentIndex(); }

// Draws the whole diagram into area. The order of the steps is the stacking order: axis, row
// edges, curves, event marks, bands and finally the marker. storeArea is true for the window only.
// Any style other than 0 and 1 draws nothing beyond setting up pen and font.
void TWOrvaS_Diagr::DrawDiagram(Canvas& canvas, const QRect& area, bool storeArea, int style) {
  canvas.pen.width = 1;
  canvas.pen.colour = Black;
  canvas.pen.style = PenStyle::Solid;
  canvas.SelectFont("Arial");
  canvas.font.style = 0;
  canvas.font.weight = 400;
  canvas.font.colour = Black;
  canvas.SetFontSizePoints(10);
  // The thickness of the header strip that holds the band names: the height of the 10-point font
  // plus 2 pixels.
  const int h = std::abs(canvas.font.height) + 2;
  if (style != 0 && style != 1) return;
  const bool vertical = style == 0;

  // The parts are laid out on a 1..100 grid and mapped to the real area, so window and paper share
  // the same proportions: the axis takes about a fifth, the rows the rest.
  const Rect world{1, 1, 100, 100};
  const Rect c{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  const double zone = MomentZone(StartMoment);
  Rect rows, header, axis;
  if (vertical) {
    rows = MapRect(world, Rect{20, 1, 100, 100}, c);
    header = Rect{rows.Left, rows.Top, rows.Right, rows.Top + h};
    rows.Top += h;
    axis = MapRect(world, Rect{1, 1, 20, 100}, c);
    // Rows and axis must be shortened by the same h. Both then cover the same pixels along time,
    // so that ticks, curves, marker and pointer agree on where a moment lies.
    axis.Top += h;
    canvas.pen.colour = Black;
    canvas.pen.width = 1;
    canvas.font.style = 0;
    DrawVerticalTimeAxis(canvas, ToQRect(axis), DiagramFontName, T1, T2, zone, axis.Right, c.Right);
  } else {
    axis = MapRect(world, Rect{1, 80, 100, 100}, c);
    // The same shift as for rows.Left below, here along the horizontal time direction.
    axis.Left += h;
    canvas.pen.colour = Black;
    canvas.pen.width = 1;
    canvas.font.style = 0;
    DrawHorizontalTimeAxis(canvas, ToQRect(axis), DiagramFontName, T1, T2, zone);
    rows = MapRect(world, Rect{1, 1, 100, 80}, c);
    header = Rect{rows.Left, rows.Top, rows.Left + h, rows.Bottom};
    rows.Left += h;
  }
  // A picture or printer page has other dimensions; storing its rectangle would make the mouse
  // handlers read wrong times in the window.
  if (storeArea) RowsArea = rows;

  // The rows, each with a line along its time edge.
  std::vector<Rect> rowRect(static_cast<std::size_t>(std::max(0, Lines)));
  canvas.pen.colour = Black;
  canvas.pen.width = 1;
  canvas.pen.style = PenStyle::Solid;
  for (int k = 0; k < Lines; ++k) {
    Rect& r = rowRect[static_cast<std::size_t>(k)];
    if (vertical) {
      r = GridCellRect(rows, Lines, 1, 0.1, 0.0, k + 1, 1);
      canvas.Line(r.Left, r.Top, r.Left, r.Bottom);
    } else {
      // Cells count from 1, and the order is reversed: with three rows, row 0 takes cell 3 and row
      // 2 takes cell 1. The bands below depend on this order.
      r = GridCellRect(rows, 1, Lines, 0.0, 0.1, 1, Lines - k);
      canvas.Line(r.Left, r.Bottom, r.Right, r.Bottom);
    }
  }

  // First every curve, then every event mark.
  for (int pass = 1; pass <= 2; ++pass) {
    // Two passes over all lines, so that no later curve covers the event marks of an earlier one.
    const ElementSet options{pass};
    for (std::size_t k = 0; k < lines_.size(); ++k) {
      const TOrvaDDyn& line = *lines_[k];
      // Lines without a visible row are skipped, which also keeps the index into rowRect in range.
      if (line.diagramRow < 0 || line.diagramRow >= Lines) continue;
      DrawLineEvents(line, canvas, ToQRect(rowRect[static_cast<std::size_t>(line.diagramRow)]), style,
                     options, pass == 1 ? curves_->Of(k) : nullptr);
    }
  }

  // The bands, labelled with the techniques' short names.
  const CanvasFont saved = canvas.font;
  if (!vertical) {
    canvas.font.name = DiagramFontName;
    canvas.font.height = std::max(1, std::abs(h - 3));
    canvas.font.width = 0;
    // Tenths of a degree: 900 turns the text by 90 degrees so that it reads upward along the
    // strip.
    canvas.font.escapement = 900;
    canvas.font.weight = 400;
    canvas.font.style = 0;
  }
  // f is the first row of the next band. The names stand over the right rows only if
  // LayoutDiagramRows hands out rows in this same order of used techniques.
  int f = 0;
  int toggle = 1;
  std::string name;
  for (int i = 0; i < scans_.Count(); ++i) {
    const TScan& scan = scans_.Items(i);
    if (!scan.Use) continue;
    const int count = DiagramBandRows(scan);
    // A band is drawn whole or not at all, and the first that doesn't fit ends the loop. With 7
    // rows and bands of 3, 3 and 2, the third would need row 8 and is left out.
    if (count <= 0 || f + count > Lines) break;
    const Rect& first = rowRect[static_cast<std::size_t>(f)];
    const Rect& last = rowRect[static_cast<std::size_t>(f + count - 1)];
    f += count;
    // In the horizontal style the band's first row has the highest cell number, so its bottom edge
    // is paired with the last row's top edge and NormalizeRect puts the two in order.
    const Rect band = vertical ? Rect{first.Left, header.Top, last.Right, header.Bottom}
                               : NormalizeRect(Rect{header.Left, first.Bottom, header.Right, last.Top});
    canvas.brushColour = BandColour[toggle];
    canvas.pen.colour = Silver;
    canvas.pen.width = 1;
    canvas.Polygon({QPoint(band.Left, band.Top), QPoint(band.Right - 1, band.Top),
                    QPoint(band.Right - 1, band.Bottom - 1), QPoint(band.Left, band.Bottom - 1)});
    toggle = 1 - toggle;
    scan.GetBreakName(name);
    if (vertical) {
      DrawFittedText(canvas, ToQRect(band), 300, 0, name);
    } else {
      // Reading upward, centred along the band; a name longer than its band stays whole within
      // the header strip (from its bottom when it is longer than the strip too).
      const int w = canvas.TextWidth(name);
      // y is where the text starts, at its lower end. A band from 100 to 200 with a name of 40
      // pixels gives 200 - (100 - 40) / 2 = 170, so the name runs up to 130.
      int y = band.Bottom - ((band.Bottom - band.Top) - w) / 2;
      // The bound at the bottom is applied last and therefore wins when the name is longer than
      // the strip.
      y = std::min(std::max(y, header.Top + w), header.Bottom);
      canvas.TextOut(band.Left + 1, y, name);
    }
  }
  canvas.font = saved;

  // The marker, across the axis and the rows.
  if (!IsUndefined(MarkerTime)) {
    canvas.pen.colour = Red;
    canvas.pen.width = 1;
    canvas.pen.style = PenStyle::Solid;
    if (vertical) {
      // The axis covers the same pixels along time as the stored rows, so the line appears where
      // the button was released.
      const int y = ScaleToRange(axis.Top, axis.Bottom, T1, T2, MarkerTime);
      canvas.Line(axis.Left, y, rows.Right, y);
    } else {
      const int x = ScaleToRange(rows.Left, rows.Right, T1, T2, MarkerTime);
      canvas.Line(x, rows.Top, x, axis.Bottom);
    }
  }
}

void TWOrvaS_Diagr::PaintBox1Paint(Canvas& canvas) {
  const QRect client(0, 0, PaintBox1->width(), PaintBox1->height());
  canvas.brushColour = 0xFFFFFF;
  canvas.FillRect(client);
  DrawDiagram(canvas, client, true, Style());
}

void TWOrvaS_Diagr::SpinEdit1Change() {
  // Rows must be assigned again before the repaint, as DrawDiagram sizes its row table by the new
  // count.
  LayoutDiagramRows();
  PaintBox1->update();
}

void TWOrvaS_Diagr::ComboBox1Change() { PaintBox1->update(); }

void TWOrvaS_Diagr::SpinEdit2Change() {
  // Written to the shared line settings at once, so the choice outlives this window. The spin
  // box's range of 3..27 fits the byte.
  CurrentLineSettings().diagramFontSize = static_cast<std::uint8_t>(SpinEdit2->value());
  PaintBox1->update();
}

void TWOrvaS_Diagr::SpeedButton1Click() {
  CurrentLineSettings().diagramFontBold = SpeedButton1->isChecked();
  PaintBox1->update();
}

void TWOrvaS_Diagr::BitBtn1Click() {
  QRect rect;
  std::string fileName;
  PictureTarget target = ptFile;
  if (!AskPictureTarget(AllPictureTargets, rect, fileName, target, this)) return;
  // Captured by value, so the picture keeps the style chosen at this moment.
  const int style = Style();
  const auto draw = [this, style](Canvas& canvas, const QRect& area) {
    DrawDiagram(canvas, area, false, style);
  };
  if (target == ptPrinter) PrintPicture(this, style == 1, draw);
  else ExportPicture(this, target, rect, fileName, draw);
}

void TWOrvaS_Diagr::BitBtn2Click() { ShowPrinterSetup(this); }

void TWOrvaS_Diagr::BitBtn3Click() { close(); }

void TWOrvaS_Diagr::PaintBox1MouseMove(int x, int y) {
  const bool vertical = Style() == 0;
  const int pos = vertical ? y : x;
  const int lo = vertical ? RowsArea.Top : RowsArea.Left;
  const int hi = vertical ? RowsArea.Bottom : RowsArea.Right;
  // Outside the rows along the time direction nothing changes, and the read-out keeps the last
  // time shown.
  if (pos < lo || pos > hi) return;
  PointerTime = DiagramPointerTime(T1, T2, pos, lo, hi);
  std::string text;
  FormatLocalDateTime(1, true, text, PointerTime, MomentZone(StartMoment));
  StaticText1->setText(Q(text));
}

void TWOrvaS_Diagr::PaintBox1MouseUp(int x, int y) {
  // The marker goes where the button is released, held to the axis span.
  const bool vertical = Style() == 0;
  const int lo = vertical ? RowsArea.Top : RowsArea.Left;
  const int hi = vertical ? RowsArea.Bottom : RowsArea.Right;
  // Unlike a move, a release outside the span counts and is held to the nearer end. min and max
  // are needed because std::clamp requires ordered bounds, and in a very small window the header
  // strip can push lo beyond hi.
  const int pos = std::clamp(vertical ? y : x, std::min(lo, hi), std::max(lo, hi));
  PointerTime = DiagramPointerTime(T1, T2, pos, lo, hi);
  MarkerTime = PointerTime;
  PaintBox1->update();
  // The tolerance is three pixels expressed as time, so it follows the scale: a longer span or a
  // smaller window lists events further from the marker.
  const double window = DiagramPixelTime(T1, T2, hi - lo, 3);
  ListBox1->clear();
  for (const std::string& text : EventsNearMarker(lines_, MarkerTime, window, MomentZone(StartMoment)))
    ListBox1->addItem(Q(text));
}

void ShowTimeDiagram(QWidget* owner, TScanList& scans, LineList& lines, const MomentRecord& start,
                     const MomentRecord& end) {
  TWOrvaS_Diagr form(scans, lines, start, end, owner);
  if (owner) form.setFont(owner->font());
  // Runs modally and returns once the window is closed, so the caller's scans and lines stay in
  // place while the form works with them.
  form.exec();
}

}  // namespace orva
