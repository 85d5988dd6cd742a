#pragma once
// Reading the files that other programs and the user leave beside the program (link files,
// settings, techniques, answer files, chart files): only plain files are read, the open never
// waits (a FIFO in a file's place would block the program for ever), and no more is read than
// the kind of file can hold (a link to a device such as /dev/zero would never end).

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/atomicfile.h"

namespace orva {

// Most bytes an ini file of the program (settings, techniques, profiles, masks) is taken with.
inline constexpr std::size_t IniFileMaxBytes = 16u << 20;

// Why an outside file was not read.
enum class OutsideFileProblem { None, Missing, NotPlain, TooLarge, Unreadable };

// Opens a plain file for reading: returns the descriptor (blocking, close-on-exec), or -1 with
// the message in `why` and the kind of problem in `problem`.
int OpenPlainFile(const std::filesystem::path& path, FileResult& why, OutsideFileProblem* problem = nullptr);

// The whole file, when it holds at most maxBytes bytes.
FileResult ReadOutsideFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                           OutsideFileProblem* problem = nullptr);

// At most `count` bytes from the start of the file; the rest is not looked at.
FileResult ReadOutsideFileStart(const std::filesystem::path& path, std::size_t count, std::string& bytes,
                                OutsideFileProblem* problem = nullptr);

}  // namespace orva
