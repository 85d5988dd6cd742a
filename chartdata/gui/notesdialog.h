#pragma once
// The notes editor of a chart: a free text kept in the chart's notes file.

#include <QDialog>
#include <string>
#include <vector>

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
  // Shows the lines of the file; a text accepted as it was shown writes nothing.
  void SetText(const std::vector<std::string>& lines);
  void BitBtn1Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::vector<std::string> shownLines_{""};
};

// Edits the named notes file (UTF-8 path); true when the user accepted. A text accepted as it was
// shown leaves the file as it is. A changed text is written (atomically, in the Windows Cyrillic
// code page, every line ended by CR LF) with every character it holds, and the file is removed
// when the text was emptied; a text with characters the code page cannot hold is refused with a
// message naming them, and a save that fails is reported: the editor then stays open with the
// text. A file that exists but cannot be read is reported and the editor does not open.
bool EditNotesFile(const std::string& fileName);

}  // namespace orva
