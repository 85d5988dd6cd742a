// The notes editor of a chart: the text of its notes file, one memo line a file line.
#include "chartdata/gui/notesdialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "chartdata/notesfile.h"
#include "core/atomicfile.h"
#include "core/gui/dialogbuttons.h"
#include "core/gui/platform.h"
#include "core/outsidefile.h"

namespace orva {

namespace {

// The memo's lines as it holds them: a no-break space stays one (the plain text of the editor
// would make it a blank), and a line break typed with Shift ends a line as well.
std::vector<std::string> EditorLines(const QPlainTextEdit& memo) {
  std::vector<std::string> lines;
  for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next())
    for (const QString& part : b.text().split(QChar::LineSeparator)) lines.push_back(part.toStdString());
  return lines;
}

}  // namespace

TDD_Data2::TDD_Data2(QWidget* parent) : QDialog(parent) {
  setObjectName("DD_Data2");
  setWindowTitle("Notes");
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  layout->addWidget(Memo1, 1);
  {
    const OkCancelButtons buttons = AddOkCancelRow(this, layout, this, "BitBtn1", "BitBtn2");
    BitBtn1 = buttons.ok;
    BitBtn2 = buttons.cancel;
  }
  setFixedSize(480, 360);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TDD_Data2::showEvent(QShowEvent* e) {
  setWindowTitle(QString::fromUtf8("Координаты"));
  QDialog::showEvent(e);
}

void TDD_Data2::SetText(const std::vector<std::string>& lines) {
  QStringList shown;
  for (const std::string& l : lines) shown << QString::fromStdString(l);
  Memo1->setPlainText(shown.join('\n'));
  shownLines_ = EditorLines(*Memo1);
}

void TDD_Data2::BitBtn1Click() {
  const std::vector<std::string> lines = EditorLines(*Memo1);
  if (lines == shownLines_) {
    // The text is as it came: the file stays as it is, byte for byte.
    accept();
    return;
  }
  const std::filesystem::path path = std::filesystem::u8path(FileName);
  if (lines.size() == 1 && lines.front().empty()) {
    // No text: the chart has no notes any more.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) {
      ShowMessage(this, QString::fromStdString("Cannot delete \"" + FileName + "\": " + ec.message()), "Notes",
                  MessageButtons::Ok, MessageIcon::Error);
      return;
    }
    accept();
    return;
  }
  if (const std::vector<std::string> missing = CharactersNotesCannotHold(lines); !missing.empty()) {
    std::string list;
    for (const std::string& c : missing) list += (list.empty() ? "" : " ") + c;
    ShowMessage(this,
                QString::fromStdString("The notes file (Windows-1251) cannot hold these characters: " + list +
                                       "\nNothing was saved."),
                "Notes", MessageButtons::Ok, MessageIcon::Error);
    return;
  }
  if (FileResult r = AtomicWriteFile(path, NotesFileBytes(lines)); !r) {
    ShowMessage(this, QString::fromStdString(r.message), "Notes", MessageButtons::Ok, MessageIcon::Error);
    return;
  }
  accept();
}

bool EditNotesFile(const std::string& fileName) {
  TDD_Data2 dialog;
  dialog.FileName = fileName;
  const std::filesystem::path path = std::filesystem::u8path(fileName);
  std::string bytes;
  OutsideFileProblem problem = OutsideFileProblem::None;
  if (FileResult r = ReadOutsideFile(path, NotesFileMaxBytes, bytes, &problem);
      !r && problem != OutsideFileProblem::Missing) {
    ShowMessage(nullptr, QString::fromStdString(r.message), "Notes", MessageButtons::Ok, MessageIcon::Error);
    return false;
  }
  dialog.SetText(NotesFileLines(bytes));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace orva
