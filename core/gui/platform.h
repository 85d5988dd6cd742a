#pragma once
// The program's window-system services behind one small interface: message
// boxes, beeps, open and save file dialogs, the printer setup, the font table
// and the pointer.
// The program uses CurrentPlatform(); QtPlatform is the real one; tests
// install a FakePlatform (ScopedPlatform) that answers without a person and
// records what was asked.
//
// GUI thread only.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class QPrinter;
class QWidget;

namespace orva {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageResult { Ok, Cancel, Yes, No };

struct FileDialogRequest {
  QString caption;
  QString folder;       // initial folder
  QString fileName;     // initial file name
  QString filter;       // Qt filter, e.g. "Charts (*.qvm *.wdd);;All files (*)"
  QString defaultSuffix;  // save dialogs: added when the name has none
  // Save dialogs: the chosen name's extension becomes defaultSuffix whatever was typed, and the
  // overwrite question is asked of that name.
  bool forceSuffix = false;
  // Save dialogs: false leaves the question whether to replace an existing file to the caller.
  bool confirmOverwrite = true;
};

// The name a save dialog hands back for `name`: with forceSuffix, its extension (if any)
// replaced by the default suffix; otherwise the name itself.
QString SaveDialogName(const QString& name, const FileDialogRequest& request);

class Platform {
 public:
  virtual ~Platform() = default;

  // A modal message box; the answer is the button pressed (Cancel or No when
  // the box is closed otherwise).
  virtual MessageResult ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                                    MessageButtons buttons = MessageButtons::Ok,
                                    MessageIcon icon = MessageIcon::None) = 0;
  // The message beep (type as the window system's beep call takes it).
  virtual void Beep(unsigned type = 0) = 0;
  // A file chosen to open or to save to; the empty text when cancelled.
  virtual QString OpenFileName(QWidget* parent, const FileDialogRequest& request) = 0;
  virtual QString SaveFileName(QWidget* parent, const FileDialogRequest& request) = 0;
  // The printer setup on `printer`: a printer or a PDF file is chosen. True when confirmed (the
  // printer then holds the choice); before it keeps a PDF file that exists, the setup asks
  // whether to replace it.
  virtual bool PrinterSetup(QWidget* parent, QPrinter& printer) = 0;
  // Font families known to the font table.
  virtual QStringList FontFamilies() = 0;
  // Adds a font file for this process; false when it cannot be used.
  virtual bool AddFontFile(const QString& path) = 0;
  // Pointer position and the size of the screen under it, in screen pixels.
  virtual QPoint CursorPosition() = 0;
  virtual QRect ScreenGeometry() = 0;
  // Moves the pointer (screen pixels).
  virtual void SetCursorPosition(const QPoint& p) = 0;
  // Waits on the calling thread.
  virtual void Sleep(int ms) = 0;
  // A one-line text asked for in a small modal box; false when the box was cancelled.
  virtual bool InputText(QWidget* parent, const QString& caption, const QString& prompt,
                         QString& text) = 0;
};

// The platform in use (never null): the one installed, or the Qt one.
Platform& CurrentPlatform();
// Installs a platform (not owned); nullptr goes back to the Qt one.
void SetPlatform(Platform* platform);

// Short forms over CurrentPlatform().
MessageResult ShowMessage(QWidget* parent, const QString& text, const QString& caption = {},
                          MessageButtons buttons = MessageButtons::Ok,
                          MessageIcon icon = MessageIcon::None);
void MessageBeep(unsigned type = 0);

class QtPlatform : public Platform {
 public:
  MessageResult ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                            MessageButtons buttons, MessageIcon icon) override;
  void Beep(unsigned type) override;
  QString OpenFileName(QWidget* parent, const FileDialogRequest& request) override;
  QString SaveFileName(QWidget* parent, const FileDialogRequest& request) override;
  bool PrinterSetup(QWidget* parent, QPrinter& printer) override;
  QStringList FontFamilies() override;
  bool AddFontFile(const QString& path) override;
  QPoint CursorPosition() override;
  QRect ScreenGeometry() override;
  void SetCursorPosition(const QPoint& p) override;
  void Sleep(int ms) override;
  bool InputText(QWidget* parent, const QString& caption, const QString& prompt,
                 QString& text) override;
};

// A platform for tests: answers from queues (or the defaults below) and
// records every request.
class FakePlatform : public Platform {
 public:
  struct Message {
    QString text, caption;
    MessageButtons buttons;
    MessageIcon icon;
  };
  // Recorded requests.
  std::vector<Message> messages;
  std::vector<unsigned> beeps;
  std::vector<FileDialogRequest> openRequests, saveRequests;
  QStringList addedFonts;
  std::vector<QPoint> cursorMoves;    // every SetCursorPosition
  std::vector<int> sleeps;            // every Sleep, in milliseconds (nothing waits)
  QStringList inputCaptions;          // every InputText
  // Called after each Sleep is recorded (a test can set flags "during" a wait).
  std::function<void(int ms)> onSleep;

  // Answers, taken front first; when a queue is empty: `defaultAnswer` for
  // message boxes, the empty text (cancelled) for file dialogs.
  std::deque<MessageResult> answers;
  MessageResult defaultAnswer = MessageResult::Ok;
  std::deque<QString> openAnswers, saveAnswers;
  // InputText answers: a text, or a null QString for a cancelled box (also when empty).
  std::deque<QString> inputAnswers;
  // PrinterSetup: how often it was shown, and its answers, front first: each makes its choice
  // on the printer and tells whether the setup was confirmed; with none left it is cancelled.
  int printerSetups = 0;
  std::deque<std::function<bool(QPrinter&)>> printerSetupAnswers;

  QStringList fontFamilies;   // what FontFamilies() lists
  bool addFontSucceeds = true;  // an added font appears in fontFamilies as its file's base name
  QPoint cursor{0, 0};
  QRect screen{0, 0, 1024, 768};

  MessageResult ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                            MessageButtons buttons, MessageIcon icon) override;
  void Beep(unsigned type) override;
  QString OpenFileName(QWidget* parent, const FileDialogRequest& request) override;
  QString SaveFileName(QWidget* parent, const FileDialogRequest& request) override;
  bool PrinterSetup(QWidget* parent, QPrinter& printer) override;
  QStringList FontFamilies() override;
  bool AddFontFile(const QString& path) override;
  QPoint CursorPosition() override;
  QRect ScreenGeometry() override;
  void SetCursorPosition(const QPoint& p) override;
  void Sleep(int ms) override;
  bool InputText(QWidget* parent, const QString& caption, const QString& prompt,
                 QString& text) override;
};

// Installs a platform for the lifetime of the object, then restores the one before.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform& platform);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* previous_;
};

}  // namespace orva
