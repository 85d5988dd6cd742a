#pragma once
// The time diagram window: every line of the aspect history as a row element along one time
// axis, in bands of rows, one band per technique in use, vertical (time runs down) or
// horizontal (time runs right). A click marks a moment and lists every event near it; the
// picture goes to a BMP file, the clipboard or the printer. The window works on the main
// window's own lines, which cannot change while it is open (it is modal); of the lines it
// writes only their diagram rows.

#include <functional>
#include <memory>

#include <QRect>

#include "core/chartrecord.h"
#include "core/conv.h"
#include "core/gui/baseforms.h"
#include "core/gui/paintbox.h"
#include "core/types.h"
#include "viewer/lines.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QToolButton;

namespace orva {

class TScanList;
class CurveSummaries;

// The diagram's paint box: the flicker-free paint box that also reports the pointer.
class TDiagramPaintBox : public TFlickerFreePaintBox {
  Q_OBJECT
 public:
  explicit TDiagramPaintBox(QWidget* owner = nullptr);
  std::function<void(int x, int y)> OnMouseMove;
  std::function<void(int x, int y)> OnMouseUp;

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class TWOrvaS_Diagr : public TOrvaFontForm {
  Q_OBJECT
 public:
  // The diagram of `lines` (not owned) over start .. end, with the bands of `scans`.
  TWOrvaS_Diagr(TScanList& scans, LineList& lines, const MomentRecord& start,
                const MomentRecord& end, QWidget* owner = nullptr);
  ~TWOrvaS_Diagr() override;

  // Controls, by their designer names.
  QPushButton* BitBtn1;      // export
  QPushButton* BitBtn2;      // printer setup
  QPushButton* BitBtn3;      // close
  QLabel* StaticText1;       // date and time under the pointer
  QLabel* Label1;
  QSpinBox* SpinEdit1;       // number of rows
  QLabel* Label3;
  QComboBox* ComboBox1;      // style
  QLabel* Label2;
  QSpinBox* SpinEdit2;       // glyph size
  QToolButton* SpeedButton1; // bold glyphs
  QSplitter* Splitter1;
  QScrollArea* ScrollBox1;
  TDiagramPaintBox* PaintBox1;
  QGroupBox* GroupBox1;
  QListWidget* ListBox1;     // events near the marker

  // State.
  int Lines = 0;             // rows of the current layout
  MomentRecord StartMoment;  // its zone is the zone of every text and axis
  MomentRecord EndMoment;
  double T1 = 0.0, T2 = 0.0;
  Rect RowsArea;             // of the last drawing on the screen
  double MarkerTime = Undefined;
  double PointerTime = Undefined;

  // The whole diagram into area; with storeArea the rows area is kept for the pointer.
  // style 0 vertical, 1 horizontal; any other style draws nothing.
  void DrawDiagram(Canvas& canvas, const QRect& area, bool storeArea, int style);
  // Rows of the techniques and of every line (see LayoutDiagramRows in timediagramlayout.h).
  void LayoutDiagramRows();
  int Style() const;

  // Handlers.
  void FormCreate();
  void FormShow();
  void SpinEdit1Change();
  void ComboBox1Change();
  void SpinEdit2Change();
  void SpeedButton1Click();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void PaintBox1MouseMove(int x, int y);
  void PaintBox1MouseUp(int x, int y);
  void PaintBox1Paint(Canvas& canvas);

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  // The narrowest widths of the top row's controls in the form's font.
  void FitTopRow();
  TScanList& scans_;
  LineList& lines_;
  std::unique_ptr<CurveSummaries> curves_;
};

// Opens the diagram modally with the owner's font on the owner's lines (not a copy) and copies
// of the start and end moments; the window is freed when it closes.
void ShowTimeDiagram(QWidget* owner, TScanList& scans, LineList& lines, const MomentRecord& start,
                     const MomentRecord& end);

}  // namespace orva
