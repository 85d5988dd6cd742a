// Fuzz entry point: the input is a notes file (".NTS"), and its bytes taken as typed text too.
// The file's lines hold no line ends and can all be stored again; written back they read as the
// same lines, and a file already in the written form comes back byte for byte. Typed text either
// is stored and reads back as typed, or the characters the code page cannot hold are named.
#include "chartdata/notesfile.h"
#include "fuzz_support.h"

using namespace orva;
using namespace orva::fuzz;

namespace {

// Lines ended by CR LF, the last one too.
bool InWrittenForm(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) return false;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return bytes.empty() || bytes.back() == '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = NotesFileLines(bytes);
  for (const std::string& l : lines) FUZZ_CHECK(l.find_first_of("\r\n") == std::string::npos);
  FUZZ_CHECK(CharactersNotesCannotHold(lines).empty());
  const std::string written = NotesFileBytes(lines);
  FUZZ_CHECK(NotesFileLines(written) == lines);
  FUZZ_CHECK(InWrittenForm(written));
  if (InWrittenForm(bytes)) FUZZ_CHECK(written == bytes);

  // The bytes as UTF-8 typed into the editor, a line at each line end.
  std::vector<std::string> typed{""};
  for (char c : bytes) {
    if (c == '\n' || c == '\r')
      typed.emplace_back();
    else
      typed.back() += c;
  }
  const std::vector<std::string> missing = CharactersNotesCannotHold(typed);
  if (missing.empty()) {
    FUZZ_CHECK(NotesFileLines(NotesFileBytes(typed)) == typed);
  } else {
    for (const std::string& m : missing) FUZZ_CHECK(Cp1251ToUtf8(Utf8ToCp1251(m)) != m);
  }
  return 0;
}
