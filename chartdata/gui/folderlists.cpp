// The place, folder and chart-file lists of the chart-file panel and the record search.
#include "chartdata/gui/folderlists.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <QDir>
#include <QStyle>

#include "chartdata/chartdb.h"
#include "core/conv.h"
#include "core/settings.h"

namespace orva {

namespace {

namespace fs = std::filesystem;

// Where an item keeps its path's bytes (a QString would not keep bytes that are no UTF-8).
constexpr int PathRole = Qt::UserRole;

// Unlike a plain UTF-8 conversion, this also shows names whose bytes are not UTF-8. The result is
// for display and sorting; files are opened by the stored bytes.
QString Q(const std::string& s) { return ShownName(s); }

bool IsUtf8(std::string_view text) {
  char32_t c = 0;
  // The loop has no step of its own: DecodeUtf8 moves `i` past each character. An empty text
  // counts as UTF-8.
  for (std::size_t i = 0; i < text.size();)
    if (!DecodeUtf8(text, i, c)) return false;
  return true;
}

// A folder name without a trailing separator (the root stays "/").
std::string Normalized(const std::string& folder) {
  std::error_code ec;
  // Works on the text of the path alone: "/a/b/../c/" becomes "/a/c", and links are not resolved.
  // Paths are compared as strings in these lists, so both sides must be in this form.
  fs::path p = fs::absolute(fs::path(folder), ec).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Ignores case first and falls back to the bytes, so two different names never tie: "A.qvm" comes
// before "a.qvm" whatever order the folder gives them in.
bool NameLess(const std::string& a, const std::string& b) {
  const int c = QString::compare(Q(a), Q(b), Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a < b;
}

}  // namespace

// Judges each piece between slashes and quotes by itself, so a path may mix a UTF-8 folder with a
// Cp1251 file name, and a message may quote such a name. In "a/b" the pieces are "a" and "b", with
// the slash copied between them.
QString ShownName(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find_first_of("/\"", start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view part = bytes.substr(start, end - start);
    shown += IsUtf8(part) ? std::string(part) : Cp1251ToUtf8(part);
    if (end < bytes.size()) shown += bytes[end];
    // Skips the separator; after the last piece this lies past the end and stops the loop.
    start = end + 1;
  }
  return QString::fromStdString(shown);
}

// A null item gives an empty path, so callers can pass a current item that may not exist.
// SetItemPath has no such check and needs a real item.
std::string ItemPath(const QListWidgetItem* item) {
  return item ? item->data(PathRole).toByteArray().toStdString() : std::string();
}

void SetItemPath(QListWidgetItem* item, const std::string& path) {
  item->setData(PathRole, QByteArray::fromStdString(path));
}

// ---------------------------------------------------------------- places ---

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
  std::vector<std::string> places;
  // HOME is taken as raw bytes, so a home folder whose name is not UTF-8 survives; Qt's answer
  // serves when it is unset or empty.
  const char* homeBytes = std::getenv("HOME");
  const std::string home = Normalized(homeBytes != nullptr && *homeBytes != '\0' ? std::string(homeBytes)
                                                                               : QDir::homePath().toStdString());
  const std::string program = Normalized(ProgramFolder());
  // The order here is the order shown. A place met again is dropped, as when the program lies in
  // the home folder itself.
  for (const std::string& p : {home, program, std::string("/")})
    if (std::find(places.begin(), places.end(), p) == places.end()) places.push_back(p);
  for (const std::string& p : places)
    addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), Q(p), QByteArray::fromStdString(p));
  // `activated` fires only for a choice by the user, so SetDriveOf can change the index without
  // emitting driveChanged.
  connect(this, &QComboBox::activated, this, [this](int) { emit driveChanged(); });
}

std::string TDriveComboBox::Drive() const { return currentData(PathRole).toByteArray().toStdString(); }

// Picks the longest place that holds the folder. With "/home/u", "/home/u/app" and "/", the folder
// "/home/u/app/x" gives "/home/u/app", while "/home/u2" gives "/" because the slash added to the
// place keeps "/home/u" from matching.
void TDriveComboBox::SetDriveOf(const std::string& folder) {
  const std::string f = Normalized(folder);
  int best = -1;
  std::size_t bestLength = 0;
  for (int i = 0; i < count(); ++i) {
    const std::string place = itemData(i, PathRole).toByteArray().toStdString();
    const bool holds = place == "/" || f == place || f.rfind(place + "/", 0) == 0;
    if (holds && (best < 0 || place.size() > bestLength)) {
      best = i;
      bestLength = place.size();
    }
  }
  if (best >= 0) setCurrentIndex(best);
}

// --------------------------------------------------------------- folders ---

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    // Taken as a copy, because SetDirectory deletes the items, this one included. The signal is
    // emitted here and not in SetDirectory, so only the user's own move announces itself.
    const std::string folder = ItemFolder(item);
    if (!folder.empty() && folder != directory_ && SetDirectory(folder)) emit directoryChanged();
  });
}

std::string TDirectoryListBox::ItemFolder(const QListWidgetItem* item) const { return ItemPath(item); }

bool TDirectoryListBox::SetDirectory(const std::string& folder) {
  const std::string dir = Normalized(folder);
  std::error_code ec;
  // The folder is examined and opened before anything is changed, so on false the list and
  // directory_ are still the old ones.
  if (!fs::is_directory(dir, ec)) return false;
  std::vector<std::string> subfolders;
  fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  if (ec) return false;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    std::error_code kind;
    // Names that start with a dot are left out. A link to a folder counts as a folder, and an
    // entry that cannot be examined is skipped.
    if (name.empty() || name[0] == '.' || !it->is_directory(kind)) continue;
    subfolders.push_back(name);
  }
  std::sort(subfolders.begin(), subfolders.end(), NameLess);

  directory_ = dir;
  clear();
  // The chain from the root down to the folder.
  std::vector<std::string> chain;
  // Climbs from the folder to the root, then is reversed: "/a/b" gives "/", "/a", "/a/b", indented
  // by 0, 2 and 4 spaces. The subfolders follow with 6.
  for (fs::path p(dir);; p = p.parent_path()) {
    chain.push_back(p.string());
    if (p == p.root_path() || p.parent_path() == p) break;
  }
  std::reverse(chain.begin(), chain.end());
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  int level = 0;
  QListWidgetItem* current = nullptr;
  for (const std::string& p : chain) {
    const std::string name = p == "/" ? std::string("/") : fs::path(p).filename().string();
    auto* item = new QListWidgetItem(open, QString(2 * level, ' ') + Q(name), this);
    SetItemPath(item, p);
    current = item;
    ++level;
  }
  for (const std::string& name : subfolders) {
    auto* item = new QListWidgetItem(closed, QString(2 * level, ' ') + Q(name), this);
    SetItemPath(item, dir == "/" ? "/" + name : dir + "/" + name);
  }
  // The last link of the chain is the folder itself, which becomes the current item.
  setCurrentItem(current);
  return true;
}

// ----------------------------------------------------------------- files ---

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {}

// Unlike the folder list, this takes the new folder even when it cannot be read, and then stays
// empty. No file is chosen afterwards.
void TFileListBox::SetDirectory(const std::string& folder) {
  directory_ = Normalized(folder);
  clear();
  std::vector<std::string> files;
  std::error_code ec;
  fs::directory_iterator it(directory_, fs::directory_options::skip_permission_denied, ec);
  if (!ec) {
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      std::error_code kind;
      // A folder is passed over even if its name ends like a chart file's.
      if (it->is_directory(kind)) continue;
      const std::string name = it->path().filename().string();
      if (ChartDbFileKind(name) != ChartDbKind::None) files.push_back(name);
    }
  }
  std::sort(files.begin(), files.end(), NameLess);
  const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
  for (const std::string& name : files) {
    auto* item = new QListWidgetItem(icon, Q(name), this);
    SetItemPath(item, directory_ == "/" ? "/" + name : directory_ + "/" + name);
  }
}

std::string TFileListBox::FileName() const {
  const QListWidgetItem* item = currentItem();
  // A current item that is not selected counts as no choice, and the result is then empty.
  return item && item->isSelected() ? ItemPath(item) : std::string();
}

// A bare name is looked up in the folder shown: "x.qvm" in "/charts" becomes "/charts/x.qvm". A
// name with a slash is normalized to match the stored form. If no item has that path, the
// selection stays as it was and the result is false.
bool TFileListBox::SetFileName(const std::string& file) {
  const std::string full = file.find('/') == std::string::npos
                               ? (directory_ == "/" ? "/" + file : directory_ + "/" + file)
                               : Normalized(file);
  for (int i = 0; i < count(); ++i) {
    if (ItemPath(item(i)) == full) {
      setCurrentRow(i);
      // FileName needs the item selected as well as current.
      item(i)->setSelected(true);
      return true;
    }
  }
  return false;
}

}  // namespace orva
