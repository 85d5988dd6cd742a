#pragma once
// Whole-file rewrites that never leave a half-written file behind, and the result type that the
// file operations of the program share.
//
// Every file the program writes goes through AtomicWriteFile: a new file is written beside the
// old one, flushed to disk and renamed over it. The rules of a rewrite live here so that every
// writer follows them:
// - a symbolic link stays a link: the file it points to is the one replaced;
// - a replaced file keeps its permission bits (and, where the system allows, its owner and
//   group); a new file is created with the permissions the umask leaves;
// - a file the user made read-only (no write permission bit) is refused, as is anything that is
//   not a plain file;
// - a file with several names (hard links) is refused: renaming a new file over one name would
//   split it from the others, which would keep the old contents;
// - a rewrite that the file size limit would cut short is refused before anything is written;
// - new files left beside the file by an earlier rewrite that was killed are removed.
// On every refusal and failure the old file stays byte for byte and the message says why.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orva {

// Outcome of a file operation: ok, or a message that names the file and the cause.
struct FileResult {
  bool ok = true;
  std::string message;

  explicit operator bool() const { return ok; }
  static FileResult Ok() { return {}; }
  static FileResult Fail(std::string text) { return {false, std::move(text)}; }
};

// Test hook for the stages of one rewrite: "open" (the new file is created), "write" (after half
// of it is written), "flush", "rename". Returning false makes that stage fail as a disk error
// would.
using RewriteStageHook = std::function<bool(std::string_view stage)>;

// Writes bytes as the new contents of path, by the rules above.
FileResult AtomicWriteFile(const std::filesystem::path& path, std::string_view bytes,
                           const RewriteStageHook& stageHook = {});
FileResult AtomicWriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                           const RewriteStageHook& stageHook = {});

// Test hook: when set, it is called after half of the new file has been written, before the flush
// and the rename; returning false makes the rewrite fail there as a disk error would. Per thread.
using RewriteFaultHook = bool (*)(const std::filesystem::path& target);
void SetRewriteFaultHook(RewriteFaultHook hook);

// The name of a new file that a rewrite of `target` writes beside it: the target's name followed
// by ".new-" and eight hexadecimal digits.
bool IsRewriteLeftoverName(std::string_view name, std::string_view targetName);

}  // namespace orva
