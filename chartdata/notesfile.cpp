// The text of a chart's notes file.
#include "chartdata/notesfile.h"

#include <algorithm>

#include "core/conv.h"

namespace orva {

// Converts notes between code page 1251 bytes and UTF-8 lines; the check for characters that would
// be lost belongs before the writing.
std::vector<std::string> NotesFileLines(std::string_view bytes) {
  const std::string text = Cp1251ToUtf8(bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // CR LF is skipped as one line end, so "a\r\nb" gives two lines, while "a\n\nb" gives three
    // with an empty one between.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

std::vector<std::string> CharactersNotesCannotHold(const std::vector<std::string>& lines) {
  std::vector<std::string> missing;
  for (const std::string& line : lines) {
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t start = i;
      char32_t c = 0;
      const bool decoded = DecodeUtf8(line, i, c);
      const std::string character = line.substr(start, i - start);
      // A character can be stored if it survives the trip to the code page and back; bytes that do
      // not decode are listed as missing.
      if (decoded && Cp1251ToUtf8(Utf8ToCp1251(character)) == character) continue;
      if (std::find(missing.begin(), missing.end(), character) == missing.end()) missing.push_back(character);
    }
  }
  return missing;
}

std::string NotesFileBytes(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return Utf8ToCp1251(text);
}

}  // namespace orva
