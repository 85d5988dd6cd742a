#pragma once
// Printing: the program's printer with its setup dialog, and the print preview window that
// shows the aspect history as plain text and prints it.

#include <string>
#include <vector>

#include "core/gui/baseforms.h"

class QPrinter;
class QPushButton;
class QTextEdit;
class QWidget;

namespace orva {

// The printer every print job of the program goes to (created on first use, lives until the
// program ends); its setup dialog changes it for the jobs that follow. The time diagram and the
// history text share it, and so share its PDF file.
QPrinter& ProgramPrinter();
// The printer setup dialog on ProgramPrinter(); true when confirmed.
bool ShowPrinterSetup(QWidget* parent);
// Makes the printer ready for a job: while no printer or PDF file is chosen the printer setup
// opens; a PDF file that exists is replaced only when the user agrees (or agreed in the setup
// that chose it), else the setup opens for another choice. False when the user gives up, or
// with a message when the setup was confirmed without a choice.
bool PrinterReady(QWidget* parent, QPrinter& printer);
// After a job on the printer (printed: whether it went through): a job into a PDF file says
// where it went.
void PrintJobDone(QWidget* parent, QPrinter& printer, bool printed);

class TWOrvaS_Print : public TOrvaFontForm {
  Q_OBJECT
 public:
  explicit TWOrvaS_Print(QWidget* owner = nullptr);

  QWidget* Panel1;
  QPushButton* BitBtn1;  // print
  QPushButton* BitBtn2;  // close
  QTextEdit* RichEdit1;

  // The text, one entry per line.
  void SetLines(const std::vector<std::string>& lines);

  // Prints the editor's text on the program's printer (job title "Printing ..."); false, with
  // a message, when the job could not be printed.
  bool BitBtn1Click();
  void BitBtn2Click();
};

// Opens the print preview modally with the owner's font and the given text lines; the window
// is freed when it closes.
void ShowPrintPreview(QWidget* owner, const std::vector<std::string>& lines);

}  // namespace orva
