#pragma once
// The record search: every chart file below a folder is listed, the files that hold a record
// whose name matches a search text are marked, a file's records are listed, and the chosen file
// and record go back to the chart-file panel.
//
// The folder tree is walked on a thread of its own, so that the window stays responsive on a
// large tree; the files it finds are added to the list as it goes, and "Стоп" ends the walk.

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QDialog>

#include "chartdata/recordsearch.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace orva {

class TDriveComboBox;
class TDirectoryListBox;

class TD_FindRecord : public QDialog {
  Q_OBJECT
 public:
  // The walk starts in `startFolder`.
  explicit TD_FindRecord(const std::string& startFolder, QWidget* parent = nullptr);
  ~TD_FindRecord() override;

  QGroupBox* GroupBox1;  // the folder side; its title is the folder
  TDriveComboBox* DriveComboBox1;
  TDirectoryListBox* DirectoryListBox1;
  QListWidget* ListBox1;  // chart files, full names
  QProgressBar* Animate1;
  QPushButton* BitBtn1;  // walk the folder again
  QPushButton* BitBtn2;  // stop the walk
  QGroupBox* GroupBox2;  // "Найти запись"
  QLineEdit* Edit1;      // search text
  QComboBox* ComboBox1;  // mode
  QCheckBox* CheckBox1;  // case sensitive
  QPushButton* BitBtn3;  // find
  QLabel* Panel2;        // "Записи БД"
  QToolButton* SpeedButton1;  // next record
  QListWidget* ListBox2;  // the records of the chosen file
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // The full names of the files that hold a matching record.
  std::set<std::string> MatchedFiles;

  // The folder walk, run on the walk's thread (ScanDirectoryTree; a test may give another).
  using TreeWalk = std::function<FileResult(const std::string&, std::vector<std::string>&, const ScanControl&)>;
  TreeWalk Walk = ScanDirectoryTree;

  void FormShow();
  // Walks the chosen folder; the file list is replaced.
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void ListBox1Click();
  void SpeedButton1Click();
  void ListBox2Click();
  void DriveComboBox1Change();
  void DirectoryListBox1Click();

  bool Scanning() const { return scanning_; }
  // Waits (running the event loop) until the walk has ended; for tests.
  void WaitForScan();

  // The chosen file and record (valid when the dialog was accepted with both chosen).
  bool Result(std::string& directory, std::string& fileName, int& recordIndex) const;

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void StopScan();
  void SetScanning(bool on);
  void AddFiles(unsigned generation, const std::vector<std::string>& files, bool finished,
                const std::string& error);
  void MarkFile(int row);
  // The names of the records of a file, in file order ("" for an entry that does not read).
  std::vector<std::string> recordNames_;

  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> stop_;
  unsigned generation_ = 0;
  bool scanning_ = false;
  bool shown_ = false;
};

// Shows the search starting in `startFolder`; true when it closed with OK, a file and a record
// chosen: then directory (ending in "/"), fileName and recordIndex (the record's position in the
// file, from 0) name them.
bool FindChartRecord(const QFont& font, const std::string& startFolder, std::string& directory,
                     std::string& fileName, int& recordIndex, QWidget* parent = nullptr);

}  // namespace orva
