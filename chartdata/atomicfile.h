#pragma once
// Whole-file rewrites that never leave a half-written file behind.

#include <cstdint>
#include <filesystem>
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

// Writes bytes as the new contents of path: a new file is written beside the old one, flushed to
// disk and renamed over it. On any failure the old file is left as it was and the new one removed.
FileResult AtomicWriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Test hook: when set, it is called after half of the new file has been written, before the flush
// and the rename; returning false makes the rewrite fail there as a disk error would. Per thread.
using RewriteFaultHook = bool (*)(const std::filesystem::path& target);
void SetRewriteFaultHook(RewriteFaultHook hook);

}  // namespace orva
