// The picture export dialog, its remembered settings, and pictures sent to a BMP file, the
// clipboard or the printer.
#include "viewer/gui/pictureexport.h"

#include <algorithm>
#include <filesystem>

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include "core/atomicfile.h"
#include "core/gui/dialogbuttons.h"
#include "core/gui/platform.h"
#include "core/gui/sexagesimaledits.h"
#include "core/settings.h"
#include "viewer/gui/printwindow.h"
#include "viewer/gui/progresswindow.h"

namespace orva {

namespace {

// Remembers the export settings in one shared object, lets the dialog edit them, and renders
// pictures through a caller's draw callback. AskPictureTarget runs the dialog, which stores the
// confirmed size and the chosen file in the shared settings, and then reads rect and fileName back
// from there. The caller passes these results to ExportPicture for a file or the clipboard, or
// calls PrintPicture for paper. Both hand the callback a Canvas and a rectangle starting at (0,
// 0), so one drawing routine can serve each target.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The file name part of a path.
std::string FileNamePart(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

// ------------------------------------------------------------- settings ---

PictureExportSettings& CurrentPictureSettings() {
  // Built on the first call and then shared: callers get a reference to the same object, so a
  // change made through one is seen by the others at once.
  static PictureExportSettings settings;
  return settings;
}

// Overwrites the contents and keeps the object, so references taken earlier stay valid and now
// show the defaults.
void ResetPictureSettings() { CurrentPictureSettings() = PictureExportSettings{}; }

std::string PictureFolder() {
  const std::string& folder = CurrentPictureSettings().PictureFolder;
  return folder.empty() ? ProgramFolder() : folder;
}

void AddRecentPictureSize(std::int32_t width, std::int32_t height) {
  auto& history = CurrentPictureSettings().PictureSizeHistory;
  const std::pair<std::int32_t, std::int32_t> size{width, height};
  // A known size keeps its place and is not moved to the front: confirming B with {A, B}
  // remembered leaves {A, B}.
  if (std::find(history.begin(), history.end(), size) != history.end()) return;
  // Makes room before the insert, so the list never exceeds the maximum: 25 entries become 24,
  // then 25 again.
  if (static_cast<int>(history.size()) >= PictureSizeHistoryMax) history.pop_back();
  history.insert(history.begin(), size);
}

std::string PictureExportFileName() {
  std::filesystem::path name(CurrentPictureSettings().PictureFileName);
  // Only the last extension is replaced: "Picture.bmp" gives "Picture.BMP", "plan.v2" gives
  // "plan.BMP" and "plan" gives "plan.BMP".
  name.replace_extension(".BMP");
  // Once BitBtn3Click has stored a whole path the name is absolute and the folder is not added; a
  // relative name that has a directory part is left as it is too.
  if (name.is_relative() && !name.has_parent_path()) name = std::filesystem::path(PictureFolder()) / name;
  return name.string();
}

// --------------------------------------------------------------- dialog ---

TDD_Picture::TDD_Picture(QWidget* owner) : TOrvaFontForm(owner) {
  setObjectName("DD_Picture");
  setWindowTitle("BMP Format");
  resize(315, 189);

  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  LongEditMask1 = new TLongEditMask(this);
  LongEditMask1->setObjectName("LongEditMask1");
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  LongEditMask2 = new TLongEditMask(this);
  LongEditMask2->setObjectName("LongEditMask2");
  // Width and height share the bounds 10 to 10000. FitControls relies on the upper one for its
  // five digits and its sample size text, so change them together.
  for (TLongEditMask* e : {LongEditMask1, LongEditMask2}) {
    e->SetMinValue(10);
    e->SetMaxValue(10000);
    e->SetLongType(TLongType::L_User);
  }
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  // As wide as the widest size it can list, whatever it lists.
  ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

  RadioGroup1 = new QGroupBox("To ...", this);
  RadioGroup1->setObjectName("RadioGroup1");
  RadioButton1 = new QRadioButton("File", RadioGroup1);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton2 = new QRadioButton("Clipboard", RadioGroup1);
  RadioButton2->setObjectName("RadioButton2");
  RadioButton3 = new QRadioButton("Printer", RadioGroup1);
  RadioButton3->setObjectName("RadioButton3");
  BitBtn3 = new QPushButton(RadioGroup1);
  BitBtn3->setObjectName("BitBtn3");
  // Its caption follows its width, not the other way round.
  BitBtn3->setSizePolicy(QSizePolicy::Ignored, BitBtn3->sizePolicy().verticalPolicy());
  // Sends the button's Resize events through eventFilter, which fits the caption to the new width.
  BitBtn3->installEventFilter(this);
  BitBtn4 = new QPushButton("Options", RadioGroup1);
  BitBtn4->setObjectName("BitBtn4");
  auto* targets = new QGridLayout(RadioGroup1);
  targets->setContentsMargins(6, 6, 6, 6);
  targets->addWidget(RadioButton1, 0, 0);
  targets->addWidget(BitBtn3, 0, 1);
  targets->addWidget(RadioButton2, 1, 0);
  targets->addWidget(RadioButton3, 2, 0);
  targets->addWidget(BitBtn4, 2, 1);
  targets->setColumnStretch(1, 1);

  auto* size = new QGridLayout;
  size->addWidget(Label1, 0, 0);
  size->addWidget(LongEditMask1, 0, 1);
  size->addWidget(Label2, 1, 0);
  size->addWidget(LongEditMask2, 1, 1);
  size->setRowStretch(2, 1);
  auto* upper = new QHBoxLayout;
  upper->addLayout(size);
  upper->addWidget(RadioGroup1, 1);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(6, 6, 6, 6);
  col->setSpacing(6);
  col->addLayout(upper, 1);
  // The remembered sizes share the last row with OK and Cancel.
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(ComboBox1);
  col->addLayout(bottom);
  const OkCancelButtons buttons = AddOkCancelRow(this, bottom, this);
  BitBtn1 = buttons.ok;
  BitBtn2 = buttons.cancel;
  // Dereferences the edits, the combo box and all four push buttons, so it must come after the
  // last of them is assigned.
  FitControls();

  // The activated signal comes only from a choice by the user, so filling the list in FormShow
  // does not overwrite the width and height set there.
  connect(ComboBox1, &QComboBox::activated, this, [this](int) { ComboBox1Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, &TDD_Picture::BitBtn1Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TDD_Picture::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TDD_Picture::BitBtn4Click);
  // Changing the choice sends toggled from the button left as well as from the one taken; the
  // handler ignores the argument and reads the printer button itself.
  for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
    connect(r, &QRadioButton::toggled, this, [this](bool) { RadioButton1Click(); });
  CompleteDesign();
  CentreOnScreen(this);
}

void TDD_Picture::showEvent(QShowEvent* e) {
  FormShow();
  TOrvaFontForm::showEvent(e);
}

// Derives the minimum widths from the current font, so it runs once in the constructor and again
// after each font change.
void TDD_Picture::FitControls() {
  for (TLongEditMask* e : {LongEditMask1, LongEditMask2})
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance("00000") + 14);  // at most 5 digits
  const QFontMetrics fm = ComboBox1->fontMetrics();
  QStyleOptionComboBox option;
  option.initFrom(ComboBox1);
  // The style adds the frame and the arrow to the text width. The sample is the longest entry the
  // bounds allow, so remembering more sizes never needs a wider box.
  ComboBox1->setMinimumWidth(
      ComboBox1->style()
          ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(fm.horizontalAdvance("W=10000  H=10000"), fm.height()),
                             ComboBox1)
          .width());
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn4}) FitButtonToText(b);
  // Measured with the default name, not the current one, so a long file name is shortened and does
  // not widen the dialog.
  BitBtn3->setMinimumWidth(ButtonWidthForText(BitBtn3, Q(PictureExportSettings{}.PictureFileName)));  // the first name
}

void TDD_Picture::ShowFileName(const QString& name) {
  // The full name is kept because the caption may hold a shortened one, from which a wider button
  // could not restore it.
  fileName_ = name;
  BitBtn3->setToolTip(name);
  // The width needed for an empty caption is what the borders take: a button 100 wide that needs
  // 24 when empty leaves 76 for text. A button narrower than its borders gives a negative room,
  // taken as 0 below.
  const int room = BitBtn3->width() - ButtonWidthForText(BitBtn3, QString());
  BitBtn3->setText(BitBtn3->fontMetrics().elidedText(name, Qt::ElideMiddle, std::max(room, 0)));
}

bool TDD_Picture::eventFilter(QObject* watched, QEvent* e) {
  // The button already has its new width when this event arrives. Its ignored horizontal size hint
  // keeps the new caption from causing another resize.
  if (watched == BitBtn3 && e->type() == QEvent::Resize) ShowFileName(fileName_);
  return TOrvaFontForm::eventFilter(watched, e);
}

void TDD_Picture::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange) FitControls();
  TOrvaFontForm::changeEvent(e);
}

// Loads the size and the history only. The file caption and the radio buttons are set by
// AskPictureTarget before the dialog is shown.
void TDD_Picture::FormShow() {
  const PictureExportSettings& s = CurrentPictureSettings();
  Label1->setText(QString::fromUtf8("Ширина"));
  Label2->setText(QString::fromUtf8("Высота"));
  LongEditMask1->SetValue(s.PictureWidth);
  LongEditMask2->SetValue(s.PictureHeight);
  ComboBox1->clear();
  // Entries are added in history order, so row i is history[i]; ComboBox1Click depends on that.
  for (const auto& [w, h] : s.PictureSizeHistory)
    ComboBox1->addItem("W=" + QString::number(w) + "  " + "H=" + QString::number(h));
  if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
}

void TDD_Picture::ComboBox1Click() {
  const int i = ComboBox1->currentIndex();
  const auto& history = CurrentPictureSettings().PictureSizeHistory;
  // An empty list has the current index -1.
  if (i < 0 || i >= static_cast<int>(history.size())) return;
  LongEditMask1->SetValue(history[static_cast<std::size_t>(i)].first);
  LongEditMask2->SetValue(history[static_cast<std::size_t>(i)].second);
}

void TDD_Picture::BitBtn1Click() {
  // Both entries are checked before either is stored, so a bad height also leaves the remembered
  // width as it was. The first bad entry takes the focus.
  for (TLongEditMask* e : {LongEditMask1, LongEditMask2}) {
    if (!e->Validate()) {
      e->WMKillFocus();
      e->setFocus();
      return;
    }
  }
  PictureExportSettings& s = CurrentPictureSettings();
  s.PictureWidth = LongEditMask1->GetValue();
  s.PictureHeight = LongEditMask2->GetValue();
  AddRecentPictureSize(s.PictureWidth, s.PictureHeight);
  accept();
}

// The choice goes into the shared settings at once, so cancelling the picture dialog afterwards
// does not undo it.
void TDD_Picture::BitBtn3Click() {
  PictureExportSettings& s = CurrentPictureSettings();
  FileDialogRequest request;
  request.folder = Q(PictureFolder());
  // The stored name may be a whole path, so only its last part is offered beside the folder.
  request.fileName = Q(FileNamePart(s.PictureFileName));
  request.filter = "BMP File (*.BMP)";
  // The extension is settled in the dialog, so the overwrite question is asked of the file
  // that will be written.
  request.defaultSuffix = "BMP";
  request.forceSuffix = true;
  const QString chosen = CurrentPlatform().SaveFileName(this, request);
  if (chosen.isEmpty()) return;
  const QFileInfo info(chosen);
  // Choosing "/pics/a.BMP" stores the folder "/pics/" and the whole path as the name; the slash is
  // added because absolutePath normally ends without one.
  s.PictureFolder = info.absolutePath().toStdString() + "/";
  s.PictureFileName = info.absoluteFilePath().toStdString();
  ShowFileName(info.fileName());
}

void TDD_Picture::RadioButton1Click() { BitBtn4->setEnabled(RadioButton3->isChecked()); }

void TDD_Picture::BitBtn4Click() { ShowPrinterSetup(this); }

bool AskPictureTarget(PictureTargets allowed, QRect& rect, std::string& fileName,
                      PictureTarget& target, QWidget* parent) {
  // Bits that belong to no target are ignored, so a set holding only such bits counts as empty.
  if ((allowed & AllPictureTargets) == 0) return false;
  TDD_Picture dialog(parent);
  // Ordered as the PictureTarget values, so that index t is the button of target t in the loops
  // below.
  QRadioButton* buttons[] = {dialog.RadioButton1, dialog.RadioButton2, dialog.RadioButton3};
  for (int t = ptFile; t <= ptPrinter; ++t)
    buttons[t]->setEnabled((allowed & TargetBit(static_cast<PictureTarget>(t))) != 0);
  // The first allowed target is preselected: with clipboard and printer allowed (2 + 4 = 6), File
  // is disabled and Clipboard gets checked.
  for (QRadioButton* b : buttons)
    if (b->isEnabled()) {
      b->setChecked(true);
      break;
    }
  dialog.RadioButton1Click();
  dialog.ShowFileName(Q(FileNamePart(CurrentPictureSettings().PictureFileName)));
  const bool ok = dialog.exec() == QDialog::Accepted;
  for (int t = ptFile; t <= ptPrinter; ++t)
    if (buttons[t]->isChecked() && buttons[t]->isEnabled()) {
      target = static_cast<PictureTarget>(t);
      break;
    }
  if (!ok) return false;
  // The size is taken from the settings, where BitBtn1Click stored the checked values, not from
  // the edits.
  const PictureExportSettings& s = CurrentPictureSettings();
  rect = QRect(0, 0, s.PictureWidth, s.PictureHeight);
  fileName = PictureExportFileName();
  return true;
}

// -------------------------------------------------------------- pictures ---

QImage NewPicture(int width, int height, std::string& error) {
  QImage picture;
  // A size of zero or less skips the constructor and leaves the image null, so it ends in the same
  // error as a failed allocation. At 4 bytes a pixel, 10000 x 10000 needs 400,000,000 bytes.
  if (width > 0 && height > 0) picture = QImage(width, height, QImage::Format_RGB32);
  if (picture.isNull()) {
    error = "Not enough memory for a picture of " + std::to_string(width) + " x " +
            std::to_string(height) + " pixels.";
    return {};
  }
  // The pixels of a new QImage are uninitialised, so without the fill whatever the callback leaves
  // undrawn would be arbitrary.
  picture.fill(Qt::white);
  return picture;
}

bool SavePictureFile(const QImage& picture, const std::string& fileName, std::string& error) {
  // The picture is encoded in memory first, so a failed encoding never touches the target file.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "BMP")) {
    error = "The picture could not be written as a BMP file.";
    return false;
  }
  const FileResult r =
      AtomicWriteFile(fileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!r) error = r.message;
  return r.ok;
}

bool ExportPicture(QWidget* parent, PictureTarget target, const QRect& rect,
                   const std::string& fileName,
                   const std::function<void(Canvas&, const QRect&)>& draw) {
  std::string error;
  QImage picture = NewPicture(rect.width(), rect.height(), error);
  if (!picture.isNull()) {
    {
      // The inner block ends the painter before the picture is copied to the clipboard or saved;
      // painting must be finished by then.
      QPainter painter(&picture);
      PainterCanvas canvas(painter);
      draw(canvas, QRect(0, 0, rect.width(), rect.height()));
    }
    // Every target other than the clipboard goes on to the file, ptPrinter included; printing is
    // done by PrintPicture.
    if (target == ptClipboard) {
      QGuiApplication::clipboard()->setImage(picture);
      return true;
    }
    if (SavePictureFile(picture, fileName, error)) return true;
  }
  // Reached when the picture could not be made or the file not saved; error holds the reason in
  // both cases.
  ShowMessage(parent, Q(error), "BMP Format", MessageButtons::Ok, MessageIcon::Error);
  return false;
}

bool PrintPicture(QWidget* parent, bool landscape,
                  const std::function<void(Canvas&, const QRect&)>& draw) {
  QPrinter& printer = ProgramPrinter();
  if (!PrinterReady(parent, printer)) return false;
  // The printer object is shared by the program, so its orientation is noted here and put back
  // after the job, whether or not it succeeded.
  const QPageLayout::Orientation noted = printer.pageLayout().orientation();
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setDocName("Document Printing ...");
  QPainter painter;
  bool ok = painter.begin(&printer);
  if (ok) {
    PainterCanvas canvas(painter);
    // The size is read after the orientation is set, so it is that of the turned page. Fractions
    // are cut off: a width of 4961 gives 4464. The rectangle starts at (0, 0), leaving the spare
    // tenth at the right and bottom.
    draw(canvas, QRect(0, 0, static_cast<int>(0.9 * printer.width()),
                       static_cast<int>(0.9 * printer.height())));
    // Ends the job explicitly, both to learn whether it succeeded and to release the printer
    // before its orientation is changed back.
    ok = painter.end();
  }
  printer.setPageOrientation(noted);
  if (!ok)
    ShowMessage(parent, "The picture could not be printed.", "Print", MessageButtons::Ok,
                MessageIcon::Error);
  PrintJobDone(parent, printer, ok);
  return ok;
}

}  // namespace orva
