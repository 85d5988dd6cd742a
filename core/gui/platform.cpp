// The platform layer: message boxes, beeps, file dialogs, the printer setup and the font table,
// with a fake for tests.
#include "core/gui/platform.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QThread>

namespace orva {

namespace {

// Sends window-system requests through one replaceable object: the free functions go to
// CurrentPlatform(), which picks the installed platform or a built-in Qt one. The Qt methods run
// modal dialogs and translate their results, while the fake ones log the request and take the
// front answer of a queue. Both save paths pass the name through SaveDialogName, so a test meets
// the same extension rule as the program. The installed pointer is the shared state; it is neither
// owned nor locked, so a platform must outlive its installation.
Platform* g_installed = nullptr;

// Built on first use and kept until the program ends. Its address also tells ScopedPlatform that
// the Qt platform was in use before it.
QtPlatform& DefaultPlatform() {
  static QtPlatform p;
  return p;
}

}  // namespace

Platform& CurrentPlatform() { return g_installed ? *g_installed : DefaultPlatform(); }

void SetPlatform(Platform* platform) { g_installed = platform; }

MessageResult ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                          MessageButtons buttons, MessageIcon icon) {
  return CurrentPlatform().ShowMessage(parent, text, caption, buttons, icon);
}

void MessageBeep(unsigned type) { CurrentPlatform().Beep(type); }

// ------------------------------------------------------------------- Qt ---

MessageResult QtPlatform::ShowMessage(QWidget* parent, const QString& text,
                                      const QString& caption, MessageButtons buttons,
                                      MessageIcon icon) {
  QMessageBox box(parent);
  box.setWindowTitle(caption);
  box.setText(text);
  switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
  QMessageBox::StandardButtons set;
  switch (buttons) {
    case MessageButtons::Ok: set = QMessageBox::Ok; break;
    case MessageButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MessageButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case MessageButtons::YesNoCancel:
      set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
  }
  box.setStandardButtons(set);
  switch (box.exec()) {
    case QMessageBox::Ok: return MessageResult::Ok;
    case QMessageBox::Yes: return MessageResult::Yes;
    case QMessageBox::No: return MessageResult::No;
    // Cancel arrives here too, with whatever else exec() reports. A Yes/No box has no Cancel
    // button, so its caller gets No instead and has just two results to handle.
    default:
      return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Cancel;
  }
}

void QtPlatform::Beep(unsigned) { QApplication::beep(); }

QString QtPlatform::OpenFileName(QWidget* parent, const FileDialogRequest& r) {
  QString start = r.folder;
  // The dialog takes folder and name as one starting path: "/a" and "b.wdd" become "/a/b.wdd". A
  // name without a folder is passed as it is.
  if (!r.fileName.isEmpty()) start = start.isEmpty() ? r.fileName : start + "/" + r.fileName;
  return QFileDialog::getOpenFileName(parent, r.caption, start, r.filter);
}

QString SaveDialogName(const QString& name, const FileDialogRequest& request) {
  // An empty name stands for a cancelled dialog and must stay empty, not turn into a bare
  // extension.
  if (!request.forceSuffix || request.defaultSuffix.isEmpty() || name.isEmpty()) return name;
  const QFileInfo info(name);
  // Only the last extension goes: with the default suffix "wdd", "chart.old.txt" becomes
  // "chart.old.wdd".
  const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
  const QString dir = info.path();
  const QString file = base + "." + request.defaultSuffix;
  // QFileInfo reports "." as the path of a bare name, so the folder is put back only when one was
  // given: "chart.txt" gives "chart.wdd", but "./chart.txt" gives "./chart.wdd".
  return dir == "." && !name.startsWith("./") ? file : dir + "/" + file;
}

QString QtPlatform::SaveFileName(QWidget* parent, const FileDialogRequest& r) {
  QFileDialog dialog(parent, r.caption, r.folder, r.filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Without forceSuffix SaveDialogName returns the name untouched, so it is the dialog that adds
  // the extension to a name typed without one.
  if (!r.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(r.defaultSuffix);
  if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
  // With a forced extension the dialog's own overwrite question would be asked of the typed
  // name; it is asked here of the name that will be written.
  if (r.forceSuffix || !r.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // One dialog object serves all rounds; the loop ends with a cancel or with a name that may be
  // written.
  for (;;) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString name = SaveDialogName(dialog.selectedFiles().front(), r);
    // Nothing is asked here when the dialog has asked already, when the caller will ask, or when
    // the file is new. The test uses the final name: for a typed "chart.txt" forced to "wdd" it
    // looks for "chart.wdd".
    if (!r.forceSuffix || !r.confirmOverwrite || !QFileInfo::exists(name)) return name;
    if (ShowMessage(parent, QFileInfo(name).fileName() + " already exists.\nDo you want to replace it?",
                    r.caption, MessageButtons::YesNo, MessageIcon::Warning) == MessageResult::Yes)
      return name;
    // After a refusal the next round starts from the final name, extension included.
    dialog.selectFile(QFileInfo(name).fileName());
  }
}

bool QtPlatform::PrinterSetup(QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  dialog.setObjectName("PrinterSetupDialog1");
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  // The dialog only chooses the printer: its confirming button does not print.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText("OK");
  // The dialog was built on the caller's printer, so a confirmed choice is already in it on
  // return.
  return dialog.exec() == QDialog::Accepted;
}

QStringList QtPlatform::FontFamilies() { return QFontDatabase::families(); }

bool QtPlatform::AddFontFile(const QString& path) {
  // Qt answers with a font id counted from 0, or -1 on failure.
  return QFontDatabase::addApplicationFont(path) >= 0;
}

QPoint QtPlatform::CursorPosition() { return QCursor::pos(); }

void QtPlatform::SetCursorPosition(const QPoint& p) { QCursor::setPos(p); }

void QtPlatform::Sleep(int ms) {
  // A negative time would turn into a huge unsigned one, so it returns at once like zero. The wait
  // blocks the thread, and with it any event handling there.
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

bool QtPlatform::InputText(QWidget* parent, const QString& caption, const QString& prompt,
                           QString& text) {
  bool ok = false;
  const QString answer =
      QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok);
  // The caller's text is the initial entry and changes only on confirmation. An empty text that
  // was confirmed still counts as an answer.
  if (ok) text = answer;
  return ok;
}

QRect QtPlatform::ScreenGeometry() {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  // No screen lies under the pointer when it is in a gap between monitors; the primary one then
  // stands in, and the fixed rectangle below covers having no screen at all.
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// ----------------------------------------------------------------- fake ---

MessageResult FakePlatform::ShowMessage(QWidget*, const QString& text, const QString& caption,
                                        MessageButtons buttons, MessageIcon icon) {
  // Recorded before an answer is picked, so boxes answered by default are listed too.
  messages.push_back({text, caption, buttons, icon});
  // The default ignores which buttons were asked for; a test that needs Yes or No has to queue it
  // or change the default.
  if (answers.empty()) return defaultAnswer;
  MessageResult r = answers.front();
  answers.pop_front();
  return r;
}

void FakePlatform::Beep(unsigned type) { beeps.push_back(type); }

QString FakePlatform::OpenFileName(QWidget*, const FileDialogRequest& request) {
  openRequests.push_back(request);
  if (openAnswers.empty()) return {};
  QString r = openAnswers.front();
  openAnswers.pop_front();
  return r;
}

QString FakePlatform::SaveFileName(QWidget*, const FileDialogRequest& request) {
  saveRequests.push_back(request);
  if (saveAnswers.empty()) return {};
  QString r = saveAnswers.front();
  saveAnswers.pop_front();
  // The queued answer plays the typed name: "chart.txt" comes back as "chart.wdd" when "wdd" is
  // forced. No overwrite question is asked and the disk is not consulted.
  return SaveDialogName(r, request);
}

bool FakePlatform::PrinterSetup(QWidget*, QPrinter& printer) {
  ++printerSetups;
  if (printerSetupAnswers.empty()) return false;
  // Taken out before pop_front() destroys the element, and removed before it is called, so an
  // answer may itself queue further ones.
  const auto answer = std::move(printerSetupAnswers.front());
  printerSetupAnswers.pop_front();
  // An empty function counts as a cancelled setup.
  return answer && answer(printer);
}

QStringList FakePlatform::FontFamilies() { return fontFamilies; }

bool FakePlatform::AddFontFile(const QString& path) {
  addedFonts.push_back(path);
  // The file is not opened: "/x/Sun.ttf" simply lists the family "Sun".
  if (addFontSucceeds) fontFamilies.push_back(QFileInfo(path).completeBaseName());
  return addFontSucceeds;
}

QPoint FakePlatform::CursorPosition() { return cursor; }

QRect FakePlatform::ScreenGeometry() { return screen; }

void FakePlatform::SetCursorPosition(const QPoint& p) {
  cursor = p;
  cursorMoves.push_back(p);
}

void FakePlatform::Sleep(int ms) {
  sleeps.push_back(ms);
  if (onSleep) onSleep(ms);
}

bool FakePlatform::InputText(QWidget*, const QString& caption, const QString&, QString& text) {
  inputCaptions.push_back(caption);
  if (inputAnswers.empty()) return false;
  const QString answer = inputAnswers.front();
  inputAnswers.pop_front();
  // Null and empty differ here: a null entry cancels and leaves the caller's text alone, while
  // QString("") is accepted as an empty text. Either one is used up.
  if (answer.isNull()) return false;
  text = answer;
  return true;
}

// The previous platform is read before the new one is installed. Nested scopes must end in reverse
// order, or an older platform is put back too early.
ScopedPlatform::ScopedPlatform(Platform& platform) : previous_(&CurrentPlatform()) {
  SetPlatform(&platform);
}

ScopedPlatform::~ScopedPlatform() {
  SetPlatform(previous_ == &DefaultPlatform() ? nullptr : previous_);
}

}  // namespace orva
