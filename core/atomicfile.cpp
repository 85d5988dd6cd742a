// The atomic writer: new file beside the old one, flush, rename; with the rules of atomicfile.h.
#include "core/atomicfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

namespace orva {

namespace fs = std::filesystem;

namespace {

thread_local RewriteFaultHook faultHook = nullptr;

constexpr std::string_view LeftoverTag = ".new-";
constexpr std::size_t LeftoverDigits = 8;
constexpr int MaxLinkHops = 40;

std::string ErrnoText(int err) { return std::strerror(err); }

bool WriteAll(int fd, const char* data, std::size_t size, int& err) {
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

fs::path TempNameBeside(const fs::path& path) {
  std::random_device rd;
  char tag[16];
  std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(rd()));
  fs::path tmp = path;
  tmp += std::string(LeftoverTag) + tag;
  return tmp;
}

// The file a chain of symbolic links ends at (the path itself when it is no link). A link whose
// target is missing gives that target: writing through it creates the file there.
bool FollowLinks(const fs::path& given, fs::path& out) {
  fs::path p = given;
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = p;
      return true;
    }
    std::error_code ec;
    fs::path target = fs::read_symlink(p, ec);
    if (ec) return false;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return false;
}

// Removes the new files that earlier rewrites of `path` left behind when they were killed. A new
// file in use is locked by its writer and stays.
void RemoveLeftovers(const fs::path& path) {
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  const std::string name = path.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (!IsRewriteLeftoverName(entry, name)) continue;
    int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(it->path().c_str());
    ::close(fd);
  }
}

}  // namespace

bool IsRewriteLeftoverName(std::string_view name, std::string_view targetName) {
  if (name.size() != targetName.size() + LeftoverTag.size() + LeftoverDigits) return false;
  if (name.substr(0, targetName.size()) != targetName) return false;
  if (name.substr(targetName.size(), LeftoverTag.size()) != LeftoverTag) return false;
  for (char c : name.substr(targetName.size() + LeftoverTag.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

void SetRewriteFaultHook(RewriteFaultHook hook) { faultHook = hook; }

FileResult AtomicWriteFile(const fs::path& given, const std::vector<std::uint8_t>& bytes,
                           const RewriteStageHook& stageHook) {
  return AtomicWriteFile(given, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                         stageHook);
}

FileResult AtomicWriteFile(const fs::path& given, std::string_view bytes, const RewriteStageHook& stageHook) {
  const std::string shown = given.string();
  auto refuse = [&](const std::string& why, bool existed) {
    return FileResult::Fail("Cannot write \"" + shown + "\": " + why +
                            (existed ? "; the file was left unchanged" : "; nothing was written"));
  };
  auto stageOk = [&](std::string_view stage) { return !stageHook || stageHook(stage); };

  fs::path path;
  if (!FollowLinks(given, path)) return refuse("its symbolic links cannot be followed", true);

  // What is being replaced decides the permissions of the new file, or refuses the rewrite.
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return refuse(ErrnoText(errno), false);
  if (exists) {
    if (S_ISDIR(st.st_mode)) return refuse("it is a folder", true);
    if (!S_ISREG(st.st_mode)) return refuse("it is not a plain file", true);
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return refuse("the file is read-only", true);
    if (::access(path.c_str(), W_OK) != 0) return refuse(ErrnoText(errno), true);
    if (st.st_nlink > 1)
      return refuse("the file has " + std::to_string(st.st_nlink) +
                        " names (hard links), and a new file would part it from the others",
                    true);
  }
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      bytes.size() > static_cast<std::size_t>(limit.rlim_cur))
    return refuse("the new contents (" + std::to_string(bytes.size()) + " bytes) pass the file size limit of " +
                      std::to_string(static_cast<unsigned long long>(limit.rlim_cur)) + " bytes",
                  exists);

  RemoveLeftovers(path);

  fs::path tmp;
  int fd = -1;
  int err = 0;
  if (!stageOk("open")) {
    err = EIO;
  } else {
    // A new file takes what the umask leaves of 0666; a replacement starts private and gets the
    // old file's bits below.
    const mode_t createMode = exists ? 0600 : 0666;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
      tmp = TempNameBeside(path);
      fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
      err = errno;
      if (fd < 0 && err != EEXIST) break;
    }
  }
  if (fd < 0) return refuse("cannot create a new file beside it: " + ErrnoText(err), exists);
  // Held until the rename: tells a later rewrite that this new file is not a leftover.
  ::flock(fd, LOCK_EX | LOCK_NB);

  auto failWith = [&](const std::string& what, int code) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return refuse(code != 0 ? what + ": " + ErrnoText(code) : what, exists);
  };

  if (exists) {
    // Best effort: only a privileged writer may give the file away; otherwise it is the writer's.
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      [[maybe_unused]] const int owned = ::fchown(fd, st.st_uid, st.st_gid);
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0) return failWith("cannot set its permissions", errno);
  }
  const std::size_t half = bytes.size() / 2;
  if (!WriteAll(fd, bytes.data(), half, err)) return failWith("write failed", err);
  if (!stageOk("write") || (faultHook != nullptr && !faultHook(given))) return failWith("write interrupted", EIO);
  if (!WriteAll(fd, bytes.data() + half, bytes.size() - half, err)) return failWith("write failed", err);
  if (!stageOk("flush")) return failWith("flush failed", EIO);
  if (::fsync(fd) != 0) return failWith("flush failed", errno);
  if (!stageOk("rename")) return failWith("rename failed", EIO);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return failWith("rename failed", errno);
  ::close(fd);

  // Make the rename itself durable.
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return FileResult::Ok();
}

}  // namespace orva
