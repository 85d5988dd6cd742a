// The external atlas program's answer channel: a private named pipe read by the window thread.
#include "chartdata/gui/vuranswer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QSocketNotifier>

#include "core/conv.h"

namespace orva {

namespace {

// A line longer than this is no message; it is dropped.
constexpr std::size_t LongestLine = 64;

}  // namespace

VurAnswerChannel::VurAnswerChannel(QObject* parent) : QObject(parent) {
  std::string tmpl = QDir::tempPath().toStdString() + "/orva-vur-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) {
    error_ = std::string("Cannot make a folder for the answer of the atlas program: ") + std::strerror(errno);
    return;
  }
  folder_ = tmpl;
  path_ = folder_ + "/answer";
  if (::mkfifo(path_.c_str(), 0600) != 0) {
    error_ = std::string("Cannot make the answer channel of the atlas program: ") + std::strerror(errno);
    path_.clear();
    return;
  }
  if (!OpenReader()) error_ = std::string("Cannot open the answer channel of the atlas program: ") + std::strerror(errno);
}

VurAnswerChannel::~VurAnswerChannel() {
  CloseReader();
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

bool VurAnswerChannel::OpenReader() {
  // Opening for reading without waiting for a writer; the program opens and closes its end.
  readFd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (readFd_ < 0) return false;
  notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadAvailable(); });
  return true;
}

void VurAnswerChannel::CloseReader() {
  if (notifier_ != nullptr) {
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
  }
  if (readFd_ >= 0) ::close(readFd_);
  readFd_ = -1;
}

void VurAnswerChannel::ReadAvailable() {
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(readFd_, buffer, sizeof buffer);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] == '\n') {
          TakeLine(pending_);
          pending_.clear();
        } else if (pending_.size() <= LongestLine) {
          pending_ += buffer[i];
        }
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Every writer has closed its end: a last line without its line end counts, and the pipe is
    // opened again for the next answer (a pipe without writers would report its end forever).
    if (!pending_.empty()) TakeLine(pending_);
    pending_.clear();
    CloseReader();
    if (!OpenReader()) error_ = std::string("Cannot open the answer channel of the atlas program: ") + std::strerror(errno);
    return;
  }
}

void VurAnswerChannel::TakeLine(const std::string& line) {
  if (line.size() > LongestLine) return;
  std::string text = line;
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  std::int32_t value = 0;
  if (!text.empty() && StrToLongCheck(text, value)) emit message(value);
}

}  // namespace orva
