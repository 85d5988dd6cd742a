#pragma once
// The text of a chart's notes file: Windows Cyrillic (code page 1251) bytes, one line a line of
// the notes editor. Lines end in CR LF as written; LF or CR alone end a line too, and the last
// line end of a file opens no further line.

#include <string>
#include <string_view>
#include <vector>

namespace orva {

// Larger files are no notes of ours.
inline constexpr std::size_t NotesFileMaxBytes = 16u << 20;

// The lines (UTF-8) of the file's bytes; none for an empty file. Every byte is a character of
// the code page, so NotesFileBytes gives the file back from them.
std::vector<std::string> NotesFileLines(std::string_view bytes);

// The characters of the lines that the code page has no place for, each once, in the order they
// first come; empty when all of them can be stored.
std::vector<std::string> CharactersNotesCannotHold(const std::vector<std::string>& lines);

// The file's bytes for the lines: each line followed by CR LF. Only for lines that
// CharactersNotesCannotHold finds nothing in.
std::string NotesFileBytes(const std::vector<std::string>& lines);

}  // namespace orva
