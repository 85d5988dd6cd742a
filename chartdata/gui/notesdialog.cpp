// The notes editor of a chart: the text of its notes file, one memo line a file line.
#include "chartdata/gui/notesdialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "chartdata/atomicfile.h"
#include "chartdata/gui/addressdialog.h"
#include "chartdata/gui/dialogbuttons.h"
#include "core/conv.h"
#include "core/gui/platform.h"

namespace orva {

namespace {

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
  layout->addLayout(AcceptCancelRow(this, BitBtn1, "BitBtn1", BitBtn2, "BitBtn2"));
  setFixedSize(480, 360);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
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
  if (FileResult r = AtomicWriteFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end())); !r) {
    ShowMessage(this, QString::fromStdString(r.message), "Notes", MessageButtons::Ok, MessageIcon::Error);
    return;
  }
  accept();
}

bool EditNotesFile(const std::string& fileName) {
  TDD_Data2 dialog;
  dialog.FileName = fileName;
  const std::filesystem::path path = std::filesystem::u8path(fileName);
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    if (!std::filesystem::is_regular_file(path, ec)) {
      ShowMessage(nullptr, QString::fromStdString("\"" + fileName + "\" is not a notes file"), "Notes",
                  MessageButtons::Ok, MessageIcon::Error);
      return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (!in && !in.eof()) {
      ShowMessage(nullptr, QString::fromStdString("Cannot read \"" + fileName + "\""), "Notes", MessageButtons::Ok,
                  MessageIcon::Error);
      return false;
    }
    dialog.Memo1->setPlainText(NotesText(bytes));
  }
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace orva
