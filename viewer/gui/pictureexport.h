#pragma once
// Picture export: the dialog that asks where a picture goes (a BMP file, the clipboard or the
// printer) and how large it is, the export settings it remembers for the run of the program,
// and the off-screen picture itself (white, checked for memory) with its BMP file and
// clipboard outputs.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QRect>

#include "core/gui/baseforms.h"
#include "core/gui/canvas.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace orva {

class TLongEditMask;

enum PictureTarget : std::uint8_t { ptFile = 0, ptClipboard = 1, ptPrinter = 2 };
// A set of targets: bit t for target t.
using PictureTargets = unsigned;
constexpr PictureTargets TargetBit(PictureTarget t) { return 1u << t; }
inline constexpr PictureTargets AllPictureTargets =
    TargetBit(ptFile) | TargetBit(ptClipboard) | TargetBit(ptPrinter);

inline constexpr int PictureSizeHistoryMax = 25;

// Kept in memory for the run of the program; nothing is written to disk.
struct PictureExportSettings {
  std::int32_t PictureWidth = 1000;
  std::int32_t PictureHeight = 1200;
  // A bare name until a file is chosen, then the whole path.
  std::string PictureFileName = "Picture.bmp";
  // Folder of the last chosen file, ending in "/"; empty: the program folder.
  std::string PictureFolder;
  // Confirmed sizes (width, height), newest first, no pair twice.
  std::vector<std::pair<std::int32_t, std::int32_t>> PictureSizeHistory;
};
PictureExportSettings& CurrentPictureSettings();
void ResetPictureSettings();  // tests
// PictureFolder, or the program folder while none was chosen.
std::string PictureFolder();

// Puts a size at the front of the history unless it is there already; the oldest of 25 goes.
void AddRecentPictureSize(std::int32_t width, std::int32_t height);

// The file an export writes: PictureFileName with its extension replaced by ".BMP" (added when
// it has none), in PictureFolder while it is a bare name.
std::string PictureExportFileName();

class TDD_Picture : public TOrvaFontForm {
  Q_OBJECT
 public:
  explicit TDD_Picture(QWidget* owner = nullptr);

  QLabel* Label1;
  TLongEditMask* LongEditMask1;  // width
  QLabel* Label2;
  TLongEditMask* LongEditMask2;  // height
  QComboBox* ComboBox1;          // remembered sizes
  QGroupBox* RadioGroup1;
  QRadioButton* RadioButton1;    // File
  QRadioButton* RadioButton2;    // Clipboard
  QRadioButton* RadioButton3;    // Printer
  QPushButton* BitBtn3;          // choose the file
  QPushButton* BitBtn4;          // printer setup
  QPushButton* BitBtn1;          // OK
  QPushButton* BitBtn2;          // Cancel

  void FormShow();
  void ComboBox1Click();
  // OK: a width and height within their bounds are remembered and the dialog closes; an entry
  // out of bounds gets its previous value back with a beep and the dialog stays.
  void BitBtn1Click();
  void BitBtn3Click();
  void RadioButton1Click();
  void BitBtn4Click();

  // The file button's caption: the name of the file, shortened in its middle when the button
  // is too narrow for it (the whole name is its tooltip).
  void ShowFileName(const QString& name);

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  // The narrowest widths of the controls in the form's font.
  void FitControls();
  QString fileName_;
};

// Asks for the target and the size: True when confirmed, with rect = (0, 0, width, height),
// fileName = PictureExportFileName() and the chosen target. False when nothing is allowed (no
// dialog, nothing changed) or when cancelled (rect and fileName unchanged; target is set).
bool AskPictureTarget(PictureTargets allowed, QRect& rect, std::string& fileName,
                      PictureTarget& target, QWidget* parent = nullptr);

// A picture of the given size, filled white, for drawing on; a null image, with the reason in
// error, when its memory cannot be had.
QImage NewPicture(int width, int height, std::string& error);
// Saves a picture as a BMP file (atomically); false with the reason in error.
bool SavePictureFile(const QImage& picture, const std::string& fileName, std::string& error);

// Draws a picture of rect's size with `draw` and sends it to the file or the clipboard;
// false, with a message to the user, when that fails.
bool ExportPicture(QWidget* parent, PictureTarget target, const QRect& rect,
                   const std::string& fileName, const std::function<void(Canvas&, const QRect&)>& draw);

// Prints a picture on the program's printer as one page in portrait or landscape, drawn into
// 90 % of the page's width and height; the printer's orientation comes back afterwards.
// False, with a message to the user, when the job could not be printed.
bool PrintPicture(QWidget* parent, bool landscape,
                  const std::function<void(Canvas&, const QRect&)>& draw);

}  // namespace orva
