// The technique list dialog.
#include "viewer/gui/techniquelistdialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "core/gui/canvas.h"
#include "core/gui/dialogbuttons.h"
#include "core/settings.h"
#include "viewer/gui/aspectsetdialog.h"
#include "viewer/gui/objectmaskdialog.h"
#include "viewer/gui/orbtabledialog.h"
#include "viewer/gui/techniquerows.h"
#include "viewer/techniques.h"

namespace orva {

namespace {

// Pixels between two rows. It counts both in the row positions and in the height of Panel3, so the
// two stay in step.
constexpr int RowGap = 3;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Builds the frame only. The rows need Scans, Mode and Current, which EditScanList sets after
// construction, so they wait for the first show.
TScDlg::TScDlg(QWidget* parent) : TAjustYForm(parent) {
  setObjectName("ScDlg");
  setWindowTitle("Scanning Arsenal");
  // Wide enough for a whole row beside the vertical scroll bar.
  resize(TRaswStatus::CreatedWidth + 40, 391);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  // Panel3 must keep the size FormShow gives it; a resizable content widget would be fitted to the
  // view instead.
  ScrollBox1->setWidgetResizable(false);
  outer->addWidget(ScrollBox1, 1);
  // Made without a parent because setWidget below hands it to the scroll area, which then owns it.
  Panel3 = new QWidget;
  Panel3->setObjectName("Panel3");
  ScrollBox1->setWidget(Panel3);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* bottom = new QVBoxLayout(Panel1);
  bottom->setContentsMargins(0, 0, 0, 0);
  const OkCancelButtons buttons = AddOkCancelRow(Panel1, bottom, this);
  BitBtn1 = buttons.ok;
  BitBtn2 = buttons.cancel;
  outer->addWidget(Panel1);
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    BitBtn1Click();
    accept();
  });
  CompleteDesign();
}

void TScDlg::showEvent(QShowEvent* e) {
  // The rows are made once per opening.
  if (Rows.empty()) FormShow();
  TAjustYForm::showEvent(e);
}

// Makes one row per technique in list order and then fits the widths. With no list or an empty one
// it returns early, leaving Rows empty, so Rows.front() below has a row to refer to.
void TScDlg::FormShow() {
  setWindowTitle(QString::fromUtf8("Арсенал Разворотов"));
  if (!Scans || Scans->Count() == 0) return;
  const int n = Scans->Count();
  Rows.reserve(static_cast<std::size_t>(n));
  int h = TRaswStatus::CreatedHeight;
  for (int i = 0; i < n; ++i) {
    const TScan& scan = Scans->Items(i);
    auto* row = new TRaswStatus(Panel3);
    row->setObjectName(QString("RaswStatus%1").arg(i));
    // The first row's real height sets the step for all: with a height of 20, row 2 lies at 2 *
    // (20 + 3) = 46.
    if (i == 0) h = row->height();
    row->move(1, i * (h + RowGap));
    // The Objects button depends on the kind of technique and not on Mode. The other parts drop
    // out as Mode rises: 0 shows all, 1 loses the options, 2 also loses the radix box, 3 the
    // aspect and orb buttons too.
    const bool objects = scan.Params.Kind != skMovingPoint;
    const bool extra = ScanHasExtraSeries(scan.Params);
    const bool buttons = Mode <= 2;
    const bool promisRadix = Mode <= 1;
    const bool options = Mode == 0;
    row->Setup(Q(scan.Params.Name), i, objects, buttons, promisRadix && extra, options, options,
               options, options, options, options, promisRadix);
    // Setup has no parameter for the orb button, so its visibility is set separately.
    row->OrbButton->setVisible(buttons);
    // Hidden boxes receive their state as well, because OK reads every box back whether it shows
    // or not.
    row->SetUseScanning(scan.Use);
    for (std::size_t b = 0; b < TRaswStatus::OptionElements.size(); ++b)
      row->SetOption(static_cast<int>(b), scan.Situation.Has(TRaswStatus::OptionElements[b]));
    row->OnObjClick = [this](TRaswStatus* r) { ObjBtnClick(r); };
    row->OnAspClick = [this](TRaswStatus* r) { AspBtnClick(r); };
    row->OnOrbClick = [this](TRaswStatus* r) { OrbBtnClick(r); };
    // Colours the techniques in use at opening; ticking the box later does not recolour it.
    if (scan.Use) {
      QPalette p = row->UseBox->palette();
      p.setColor(QPalette::WindowText, ToQColor(0x0000FF));
      row->UseBox->setPalette(p);
    }
    // Compares addresses, so Current must point into this very list; an equal copy would not be
    // marked. The palette is fetched anew below and so keeps the text colour set above.
    if (&scan == Current) {
      QFont f = row->UseBox->font();
      f.setItalic(true);
      row->UseBox->setFont(f);
      row->UseBox->setBackgroundRole(QPalette::Window);
      row->UseBox->setAutoFillBackground(true);
      QPalette p = row->UseBox->palette();
      p.setColor(QPalette::Window, ToQColor(0xFF0000));
      row->UseBox->setPalette(p);
    }
    row->show();
    Rows.push_back(row);
  }
  // Every name shows whole: the name column is as wide as the longest one needs.
  int nameWidth = TRaswStatus::NameColumn;
  // Two passes, since the widest name is known only after all rows have been measured, and a
  // common width keeps the columns aligned.
  for (TRaswStatus* row : Rows) nameWidth = std::max(nameWidth, row->UseBox->sizeHint().width() + 4);
  for (TRaswStatus* row : Rows) row->SetNameWidth(nameWidth);
  // The first row can stand for all, as they now share one name width.
  Panel3->resize(Rows.front()->FullWidth() + 2, n * (h + RowGap));
  // The dialog widens to hold a whole row (as far as the screen allows; beyond, the scroll box
  // scrolls).
  const int frame = 2 * ScrollBox1->frameWidth() + ScrollBox1->verticalScrollBar()->sizeHint().width();
  const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
  int wanted = Panel3->width() + frame + margins + 4;
  // A widget may have no screen, and then the width is not limited.
  if (const QScreen* screen = this->screen()) wanted = std::min(wanted, screen->availableGeometry().width());
  if (wanted > width()) resize(wanted, height());
}

// Turns a row back into its technique by the stored index. Null for a missing list, a null row or
// an index out of range, which the callers test.
TScan* TScDlg::ScanOf(const TRaswStatus* row) const {
  if (!Scans || !row || row->ScanNum < 0 || row->ScanNum >= Scans->Count()) return nullptr;
  return &Scans->Items(row->ScanNum);
}

void TScDlg::ObjBtnClick(TRaswStatus* row) {
  if (TScan* scan = ScanOf(row)) EditObjectMask(scan->Maska, font(), Q(scan->Params.Name), false, this);
}

void TScDlg::AspBtnClick(TRaswStatus* row) {
  if (TScan* scan = ScanOf(row)) EditAspectSet(Q(scan->Params.Name), scan->Aspects, font(), this);
}

void TScDlg::OrbBtnClick(TRaswStatus* row) {
  if (TScan* scan = ScanOf(row)) EditOrbTable(font(), *scan, this);
}

// Writes the rows back to the techniques. Situation is rebuilt from the option boxes alone, so an
// element without a box is dropped.
void TScDlg::BitBtn1Click() {
  for (TRaswStatus* row : Rows) {
    TScan* scan = ScanOf(row);
    if (!scan) continue;
    scan->Use = row->UseScanning();
    // Only the options the row shows survive; hidden boxes write back what they were given.
    ElementSet situation;
    for (std::size_t b = 0; b < TRaswStatus::OptionElements.size(); ++b)
      if (row->Option(static_cast<int>(b))) situation.Include(TRaswStatus::OptionElements[b]);
    scan->Situation = situation;
  }
}

// Latin x and Cyrillic ч share a key on the usual Russian keyboard, so the stop key works in both
// layouts and both cases. Keys such as the arrows give no text, and front() must not be called on
// an empty string.
void TScDlg::FormKeyPress(QKeyEvent* e) {
  static const QString stopKeys = QString::fromUtf8("xXчЧ");
  if (!e->text().isEmpty() && stopKeys.contains(e->text().front())) StopKeyFlag = 1;
}

void TScDlg::keyPressEvent(QKeyEvent* e) {
  FormKeyPress(e);
  TAjustYForm::keyPressEvent(e);
}

// The fields must be set before exec(), whose show event builds the rows from them. The mode is
// clamped before narrowing: -1 becomes 0 and 7 becomes 3.
void EditScanList(const QFont& font, TScanList& scans, int mode, const TScan* current,
                  QWidget* parent) {
  TScDlg dialog(parent);
  dialog.setFont(font);
  dialog.Scans = &scans;
  dialog.Mode = static_cast<std::uint8_t>(std::clamp(mode, 0, 3));
  dialog.Current = current;
  dialog.exec();
}

}  // namespace orva
