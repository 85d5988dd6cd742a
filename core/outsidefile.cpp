// Reading outside files: plain files only, a non-blocking open, a size cap.
#include "core/outsidefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orva {

namespace {

// Stores the kind and builds the failing result in one step, so the code and the message of a
// failure are set together. A null `out` only drops the kind.
FileResult Problem(OutsideFileProblem kind, OutsideFileProblem* out, std::string text) {
  if (out != nullptr) *out = kind;
  return FileResult::Fail(std::move(text));
}

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// Reads up to `limit` bytes, and one more when the file holds more (so that a file that grew
// since its size was taken is still seen as too large).
bool ReadUpTo(int fd, std::size_t limit, std::string& bytes, int& err) {
  bytes.clear();
  char buffer[65536];
  while (bytes.size() <= limit) {
    // Since size <= limit here, at least 1 byte is asked for, so a return of 0 can only mean the
    // end of the file. With limit 10 and 4 bytes held it asks for 7, one beyond the limit.
    const std::size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
    ssize_t n = ::read(fd, buffer, want);
    if (n < 0) {
      // A signal cut the call short before anything was transferred, so it is simply repeated.
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

FileResult Read(const std::filesystem::path& path, std::size_t limit, bool whole, std::string& bytes,
                OutsideFileProblem* problem) {
  bytes.clear();
  if (problem != nullptr) *problem = OutsideFileProblem::None;
  FileResult why;
  int fd = OpenPlainFile(path, why, problem);
  if (fd < 0) return why;
  struct stat st {};
  if (whole && ::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > limit) {
    ::close(fd);
    return Problem(OutsideFileProblem::TooLarge, problem,
                   Quoted(path) + " is too large (" + std::to_string(st.st_size) + " bytes, at most " +
                       std::to_string(limit) + ")");
  }
  // Room for the whole file (and the one byte more that tells a file that grew), so that a large
  // file is held once, not in a buffer twice its size.
  if (whole && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
  int err = 0;
  const bool ok = ReadUpTo(fd, limit, bytes, err);
  ::close(fd);
  if (!ok) {
    bytes.clear();
    return Problem(OutsideFileProblem::Unreadable, problem, "Cannot read " + Quoted(path) + ": " + std::strerror(err));
  }
  if (bytes.size() > limit) {
    if (!whole) {
      bytes.resize(limit);
      return FileResult::Ok();
    }
    bytes.clear();
    return Problem(OutsideFileProblem::TooLarge, problem,
                   Quoted(path) + " is too large (more than " + std::to_string(limit) + " bytes)");
  }
  return FileResult::Ok();
}

}  // namespace

int OpenPlainFile(const std::filesystem::path& path, FileResult& why, OutsideFileProblem* problem) {
  if (problem != nullptr) *problem = OutsideFileProblem::None;
  why = FileResult::Ok();
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Saved first, because building the message may change errno.
    const int err = errno;
    why = Problem(err == ENOENT ? OutsideFileProblem::Missing : OutsideFileProblem::Unreadable, problem,
                  "Cannot open " + Quoted(path) + ": " + std::strerror(err));
    return -1;
  }
  struct stat st {};
  // Tests the open descriptor, not the path, so the file checked is the very one that is read,
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    why = Problem(OutsideFileProblem::NotPlain, problem,
                  Quoted(path) + (folder ? " is a folder" : " is not a plain file") + ", so it is not read");
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The caller now owns the descriptor and has to close it.
  return fd;
}

FileResult ReadOutsideFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                           OutsideFileProblem* problem) {
  return Read(path, maxBytes, true, bytes, problem);
}

FileResult ReadOutsideFileStart(const std::filesystem::path& path, std::size_t count, std::string& bytes,
                                OutsideFileProblem* problem) {
  return Read(path, count, false, bytes, problem);
}

}  // namespace orva
