// The external atlas program's answer channel: a private named pipe read by the window thread.
#include "chartdata/gui/vuranswer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

namespace orva {

namespace {

// How long a flooding writer finds no reader, in milliseconds.
constexpr int FloodPause = 200;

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
  OpenReader();
}

VurAnswerChannel::~VurAnswerChannel() {
  CloseReader();
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

bool VurAnswerChannel::OpenReader() {
  // Opening for reading without waiting for a writer; the program opens and closes its end.
  readFd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (readFd_ < 0) {
    error_ = std::string("Cannot open the answer channel of the atlas program: ") + std::strerror(errno);
    return false;
  }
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

void VurAnswerChannel::ReopenReader() {
  CloseReader();
  lines_ = VurPipeLines();
  OpenReader();
}

void VurAnswerChannel::ReadAvailable() {
  if (readFd_ < 0) return;
  char buffer[VurPipeReadBytes];
  ssize_t n = 0;
  do {
    n = ::read(readFd_, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return;  // nothing yet (EAGAIN)
  if (n == 0) {
    // Every writer has closed its end: a last line without its line end counts, and the pipe is
    // opened again for the next answer (a pipe without writers would report its end forever).
    const std::vector<std::int32_t> last = lines_.End();
    ReopenReader();
    Announce(last);
    return;
  }
  const std::vector<std::int32_t> numbers = lines_.Take(std::string_view(buffer, static_cast<std::size_t>(n)));
  if (lines_.Flooded()) {
    // No atlas program talks so much: cut the writer off (its next write finds no reader) and
    // listen again a moment later.
    CloseReader();
    QTimer::singleShot(FloodPause, this, [this] { ReopenReader(); });
    return;
  }
  Announce(numbers);
}

void VurAnswerChannel::Announce(const std::vector<std::int32_t>& numbers) {
  if (numbers.empty()) return;
  const QPointer<VurAnswerChannel> alive(this);
  QSocketNotifier* const notifier = notifier_;
  if (notifier != nullptr) notifier->setEnabled(false);
  for (const std::int32_t value : numbers) {
    emit message(value);
    if (!alive) return;
  }
  if (notifier != nullptr && notifier == notifier_) notifier->setEnabled(true);
}

}  // namespace orva
