// The program's printer, its setup dialog and the print preview of the aspect history.
#include "viewer/gui/printwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/gui/platform.h"
#include "viewer/gui/progresswindow.h"

namespace orva {

// Sends print jobs to one shared printer and lets the user preview and print lines of text. A job
// first passes PrinterReady, which loops through the setup dialog until there is a destination
// and, for an existing PDF file, consent to replace it. The job then runs, and PrintJobDone ends
// it by dropping that consent and reporting the file. The consent is a remembered file name shared
// by setup, check and end of job, so the three must run in that order. BitBtn1Click shows the
// whole sequence.
QPrinter& ProgramPrinter() {
  // Never freed: print jobs may come until the program ends.
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
  return *printer;
}

namespace {

bool PrintsToFile(const QPrinter& printer) { return printer.outputFormat() == QPrinter::PdfFormat; }

// The output format decides which name counts: a PDF job needs a file name, any other job a
// printer name.
bool PrinterChosen(const QPrinter& printer) {
  return PrintsToFile(printer) ? !printer.outputFileName().isEmpty() : !printer.printerName().isEmpty();
}

QString ShownPath(const QString& file) { return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()); }

// The PDF file that the printer setup, when last confirmed, kept after asking whether to
// replace it: the next job into it does not ask again.
QString& ReplacingAgreed() {
  static QString file;
  return file;
}

}  // namespace

bool ShowPrinterSetup(QWidget* parent) {
  QPrinter& printer = ProgramPrinter();
  if (!CurrentPlatform().PrinterSetup(parent, printer)) return false;
  const bool kept = PrintsToFile(printer) && QFileInfo::exists(printer.outputFileName());
  // A file that did not exist at confirmation clears the agreement, so if it appears before the
  // job, PrinterReady still asks. A cancelled setup returns earlier and leaves the agreement
  // alone.
  ReplacingAgreed() = kept ? printer.outputFileName() : QString();
  return true;
}

bool PrinterReady(QWidget* parent, QPrinter& printer) {
  // With nothing chosen, the first pass opens the setup; if that is confirmed still without a
  // choice, the second pass warns and gives up instead of reopening it forever.
  for (bool setupShown = false;; setupShown = true) {
    if (PrinterChosen(printer)) {
      const QString file = printer.outputFileName();
      if (!PrintsToFile(printer) || !QFileInfo::exists(file) || file == ReplacingAgreed()) return true;
      if (ShowMessage(parent, ShownPath(file) + " already exists.\nDo you want to replace it?", "Print",
                      MessageButtons::YesNo, MessageIcon::Question) == MessageResult::Yes)
        return true;
    } else if (setupShown) {
      ShowMessage(parent, "No printer is chosen. Choose a printer or a PDF file in the printer setup.",
                  "Print", MessageButtons::Ok, MessageIcon::Warning);
      return false;
    }
    // Reached when nothing was chosen yet or when the user refused to replace the file; cancelling
    // the setup here abandons the job.
    if (!ShowPrinterSetup(parent)) return false;
  }
}

void PrintJobDone(QWidget* parent, QPrinter& printer, bool printed) {
  if (!PrintsToFile(printer)) return;
  // The agreement covers one job, even a failed one: a second job into the same existing file
  // finds it empty and asks again.
  ReplacingAgreed().clear();
  if (printed)
    ShowMessage(parent, "Printed to " + ShownPath(printer.outputFileName()) + ".", "Print",
                MessageButtons::Ok, MessageIcon::Information);
}

TWOrvaS_Print::TWOrvaS_Print(QWidget* owner)
    : TOrvaFontForm(owner, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName("WOrvaS_Print");
  setWindowTitle("Print");
  resize(612, 506);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  BitBtn1 = new QPushButton(Panel1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  BitBtn1->setToolTip("Print");
  BitBtn2 = new QPushButton("Close", Panel1);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  auto* top = new QHBoxLayout(Panel1);
  top->setContentsMargins(4, 4, 4, 4);
  top->addWidget(BitBtn1);
  top->addWidget(BitBtn2);
  top->addStretch(1);

  RichEdit1 = new QTextEdit(this);
  RichEdit1->setObjectName("RichEdit1");
  RichEdit1->setAcceptRichText(false);
  RichEdit1->setLineWrapMode(QTextEdit::NoWrap);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(Panel1);
  col->addWidget(RichEdit1, 1);

  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, &TWOrvaS_Print::BitBtn2Click);
  CompleteDesign();
  CentreOnScreen(this);
}

void TWOrvaS_Print::SetLines(const std::vector<std::string>& lines) {
  QStringList all;
  for (const std::string& line : lines) all << QString::fromStdString(line);
  RichEdit1->setPlainText(all.join('\n'));
}

bool TWOrvaS_Print::BitBtn1Click() {
  QPrinter& printer = ProgramPrinter();
  if (!PrinterReady(this, printer)) return false;
  printer.setDocName("Printing ...");
  // The editor is not read-only, so changes typed into the preview are printed too.
  RichEdit1->document()->print(&printer);
  const bool printed = printer.printerState() != QPrinter::Error;
  if (!printed)
    ShowMessage(this, "The text could not be printed.", "Print", MessageButtons::Ok,
                MessageIcon::Error);
  // Called after a failure as well, so that the agreement is used up; only the "Printed to"
  // message depends on success.
  PrintJobDone(this, printer, printed);
  return printed;
}

void TWOrvaS_Print::BitBtn2Click() { close(); }

void ShowPrintPreview(QWidget* owner, const std::vector<std::string>& lines) {
  // The form lives on the stack and exec() blocks until it closes, so no caller may keep a pointer
  // to it.
  TWOrvaS_Print form(owner);
  if (owner) form.setFont(owner->font());
  form.SetLines(lines);
  form.exec();
}

}  // namespace orva
