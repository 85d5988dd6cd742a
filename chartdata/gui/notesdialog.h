#pragma once
// The notes editor of a chart: a free text kept in the chart's notes file.

#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace orva {

class TDD_Data2 : public QDialog {
  Q_OBJECT
 public:
  explicit TDD_Data2(QWidget* parent = nullptr);
  QPlainTextEdit* Memo1;
  QPushButton* BitBtn1;  // accept: saves, and closes when the save worked
  QPushButton* BitBtn2;  // cancel

  // The file the text is saved to (UTF-8 path).
  std::string FileName;
  void BitBtn1Click();

 protected:
  void showEvent(QShowEvent* e) override;
};

// Edits the named notes file (UTF-8 path); true when the user accepted. The file is written
// (atomically, in the Windows Cyrillic code page) when the text is not empty and removed when it
// is; a save that fails is reported and the editor stays open with the text. A file that exists
// but cannot be read is reported and the editor does not open.
bool EditNotesFile(const std::string& fileName);

}  // namespace orva
