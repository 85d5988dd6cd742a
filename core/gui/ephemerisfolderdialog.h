#pragma once
// The outside ephemeris folder dialog: the use mode of the outside ephemeris library and its two
// folders, a test of a folder, and a search of a folder tree for folders that the library can
// use. The search follows no directory links, never changes the current folder and runs only
// once at a time; a test never touches the settings.

#include <filesystem>
#include <functional>
#include <string>

#include "core/gui/baseforms.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace orva {

// JoinPath("a/", "b") = "a/b", JoinPath("a", "b") = "a/b".
std::string JoinPath(const std::string& folder, const std::string& name);

// Visits `root` and every folder below it, depth first in listing order, until `stopped` says so
// (asked before each folder). Directory links are not followed; folders that cannot be listed
// are skipped.
void SearchFolderTree(const std::filesystem::path& root, const std::function<bool()>& stopped,
                      const std::function<void(const std::string& folder)>& visit);

class TWW_Swess : public TAjustXYForm {
  Q_OBJECT
 public:
  explicit TWW_Swess(QWidget* parent = nullptr);
  ~TWW_Swess() override;

  QLabel* Panel1;            // status text
  QComboBox* ComboBox1;      // mode
  QLabel* Label1;
  QLineEdit* Edit1;          // main folder
  QPushButton* BitBtn3;      // test the main folder
  QLabel* Label3;
  QLineEdit* Edit2;          // additional folder
  QPushButton* BitBtn7;      // test the additional folder
  QPushButton* BitBtn8;      // clear the additional folder
  QGroupBox* GroupBox1;
  QListWidget* ListBox1;     // found folders
  QLabel* Label2;
  QComboBox* DriveComboBox1; // where to search
  QPushButton* BitBtn4;      // find
  QPushButton* BitBtn5;      // break
  QPushButton* BitBtn6;      // set as main folder
  QPushButton* BitBtn9;      // set as additional folder
  QPushButton* BitBtn1;      // OK
  QPushButton* BitBtn2;      // Cancel
  QLabel* StatusBar1;
  QTimer* Timer1;

  // Whether the library can be used, and how a folder is tested (the library's Chiron at
  // 1950 January 1 0h with that folder alone); tests replace both.
  bool LibraryAvailable;
  std::function<bool(const std::string& folder)> FolderTest;

  bool SearchStopped() const { return searchStopped_; }

  void FormCreate();
  void Timer1Timer();
  void BitBtn1Click();  // OK
  void BitBtn3Click();  // test Edit1
  void BitBtn7Click();  // test Edit2
  void BitBtn4Click();  // find
  void BitBtn5Click();  // break
  void BitBtn6Click();  // Edit1 := the selected folder
  void BitBtn9Click();  // Edit2 := the selected folder
  void BitBtn8Click();  // Edit2 := empty
  void TestEphemerisFolder(const std::string& folder);
  void SearchEphemerisFolders(const std::string& folder);

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  void CheckFolder(const QString& folder);
  bool searchStopped_ = true;
  bool searching_ = false;
};

// Shows the dialog modally over the main window.
void ShowSwissEphemerisDialog(const QFont& font, QWidget* parent = nullptr);

}  // namespace orva
