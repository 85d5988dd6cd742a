#pragma once
// The three lists that choose a chart file: the places (the roots a folder is chosen from), the
// folders of one place and the chart files of one folder. The chart-file panel of the chart data
// dialog and the record search use them.
//
// Folders and files are listed synchronously from the file system. Names are kept as the file
// system's bytes (item data), whatever they are: a name that is not UTF-8 (one unpacked from an
// archive in Windows-1251) is opened by the bytes it has; only its shown text is converted.

#include <string>
#include <string_view>

#include <QComboBox>
#include <QListWidget>

namespace orva {

// A name, or a text that holds names (a message), as a window shows it: each part between "/"
// and quotation marks as UTF-8 when it is UTF-8, else as Windows-1251, the family's code page.
QString ShownName(std::string_view bytes);

// The file system's bytes of a list item's file or folder, and setting them.
std::string ItemPath(const QListWidgetItem* item);
void SetItemPath(QListWidgetItem* item, const std::string& path);

// The starting points of a folder choice: the home folder, the program folder and the root.
class TDriveComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TDriveComboBox(QWidget* parent = nullptr);
  // The chosen place.
  std::string Drive() const;
  // Chooses the place that holds the folder (the longest that is a prefix of it).
  void SetDriveOf(const std::string& folder);

 signals:
  void driveChanged();
};

// One folder shown as the chain of folders from the root down to it, then its sub-folders
// (hidden ones, whose names start with ".", left out). Activating an item (double click or
// Enter) makes it the folder; a click only selects it.
class TDirectoryListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TDirectoryListBox(QWidget* parent = nullptr);
  const std::string& Directory() const { return directory_; }
  // False, with nothing changed, when the folder does not exist or cannot be listed.
  bool SetDirectory(const std::string& folder);
  // Lists the folder again.
  void Refresh() { SetDirectory(directory_); }
  // The folder of an item.
  std::string ItemFolder(const QListWidgetItem* item) const;

 signals:
  void directoryChanged();

 private:
  std::string directory_;
};

// The chart files (".QVM", ".DDD", ".TSJ", ".WDD", whatever the case) of one folder, by name.
class TFileListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TFileListBox(QWidget* parent = nullptr);
  const std::string& Directory() const { return directory_; }
  void SetDirectory(const std::string& folder);
  void Refresh() { SetDirectory(directory_); }
  // The full name of the chosen file; empty when none is chosen.
  std::string FileName() const;
  // Chooses the file (a full name or a name in the folder); false when it is not listed.
  bool SetFileName(const std::string& file);

 private:
  std::string directory_;
};

}  // namespace orva
