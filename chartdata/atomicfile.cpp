/*
 * Replaces a file's whole contents in one step: the bytes go to a new temporary file in the same
 * folder, which is synced, closed and then renamed over the target. Until that rename succeeds the
 * target keeps its old contents, and a failed step after creation removes the temporary file. A
 * per-thread hook, when set, runs between the two halves of the data and can make the write fail
 * there.
 */
#include "chartdata/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace orva {

namespace {

thread_local RewriteFaultHook faultHook = nullptr;

std::string ErrnoText(int err) { return std::strerror(err); }

// One write may take fewer bytes than asked, so the loop goes on from where it stopped; err is set
// only on failure.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, int& err) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The same folder keeps both names on one filesystem, which rename needs.
std::filesystem::path TempNameBeside(const std::filesystem::path& path) {
  std::random_device rd;
  char tag[16];
  std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(rd()));
  std::filesystem::path tmp = path;
  tmp += std::string(".new-") + tag;
  return tmp;
}

}  // namespace

void SetRewriteFaultHook(RewriteFaultHook hook) { faultHook = hook; }

FileResult AtomicWriteFile(const std::filesystem::path& given, const std::vector<std::uint8_t>& bytes) {
  const std::string shown = given.string();
  // A link to a chart file stays a link: the file it points to is the one replaced.
  std::filesystem::path path = given;
  std::error_code ec;
  if (std::filesystem::is_symlink(given, ec)) {
    std::filesystem::path target = std::filesystem::canonical(given, ec);
    if (!ec) path = target;
  }
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  mode_t mode = 0666;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return FileResult::Fail("Cannot write \"" + shown + "\": it is a folder");
    mode = st.st_mode & 07777;
  }

  std::filesystem::path tmp;
  int fd = -1;
  // Only a name clash earns another try; O_EXCL keeps an existing file from being opened.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    tmp = TempNameBeside(path);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return FileResult::Fail("Cannot create a new file beside \"" + shown + "\": " + ErrnoText(errno));

  auto failWith = [&](const std::string& what, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    std::string text = "Cannot write \"" + shown + "\": " + what;
    if (err != 0) text += ": " + ErrnoText(err);
    text += "; the file was left unchanged";
    return FileResult::Fail(text);
  };

  int err = 0;
  // 5 bytes go out as 2, then 3.
  const std::size_t half = bytes.size() / 2;
  if (!WriteAll(fd, bytes.data(), half, err)) return failWith("write failed", err);
  if (faultHook != nullptr && !faultHook(given)) return failWith("write interrupted", EIO);
  if (!WriteAll(fd, bytes.data() + half, bytes.size() - half, err)) return failWith("write failed", err);
  if (::fchmod(fd, mode) != 0) return failWith("cannot set permissions", errno);
  // Syncing before the rename keeps a crash from leaving the final name on incomplete data.
  if (::fsync(fd) != 0) return failWith("flush failed", errno);
  if (::close(fd) != 0) {
    // The descriptor must not be closed twice, so failWith is made to skip it.
    fd = -1;
    return failWith("close failed", errno);
  }
  fd = -1;
  if (::rename(tmp.c_str(), path.c_str()) != 0) return failWith("rename failed", errno);

  // Make the rename itself durable.
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so failures from here on are not reported.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return FileResult::Ok();
}

}  // namespace orva
