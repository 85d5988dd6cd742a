// The notes editor of a chart: the text of its notes file, one memo line a file line.
#include "chartdata/gui/notesdialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "chartdata/gui/addressdialog.h"
#include "core/atomicfile.h"
#include "core/conv.h"
#include "core/gui/dialogbuttons.h"
#include "core/gui/platform.h"
#include "core/outsidefile.h"

namespace orva {

namespace {

// Larger files are no notes of ours.
constexpr std::size_t NotesFileMaxBytes = 16u << 20;

// The memo text of the file's bytes: lines end in CR LF (or LF); a last line end opens no line.
QString NotesText(const std::string& bytes) {
  std::string text = Cp1251ToUtf8(bytes);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return QString::fromStdString(out);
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

void TDD_Data2::BitBtn1Click() {
  const std::filesystem::path path = std::filesystem::u8path(FileName);
  const std::vector<std::string> lines = MemoLines(Memo1->toPlainText());
  if (lines.empty()) {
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
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  const std::string bytes = Utf8ToCp1251(text);
  if (FileResult r = AtomicWriteFile(path, bytes); !r) {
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
  dialog.Memo1->setPlainText(NotesText(bytes));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace orva
