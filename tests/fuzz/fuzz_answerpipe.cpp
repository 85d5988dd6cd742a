// Fuzz entry point: the input is what a writer sends through the answer pipe of the external
// atlas program. However the reads cut it, the same numbers are announced, each once, only from
// what the writer's share holds, and a writer that sends more is a flood.
#include <algorithm>
#include <vector>

#include "chartdata/vurlink.h"
#include "fuzz_support.h"

using namespace orva;

namespace {

// The announcements of the input read in pieces of `piece` bytes, then the writer's close.
std::vector<std::int32_t> Announced(std::string_view input, std::size_t piece, bool& flooded) {
  VurPipeLines lines;
  std::vector<std::int32_t> out;
  for (std::size_t i = 0; i < input.size(); i += piece) {
    const std::vector<std::int32_t> part = lines.Take(input.substr(i, piece));
    out.insert(out.end(), part.begin(), part.end());
  }
  flooded = lines.Flooded();
  const std::vector<std::int32_t> last = lines.End();
  out.insert(out.end(), last.begin(), last.end());
  FUZZ_CHECK(!lines.Flooded());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  bool flooded = false;
  const std::vector<std::int32_t> whole = Announced(input, std::max<std::size_t>(size, 1), flooded);
  FUZZ_CHECK(flooded == (size > VurPipeWriterMaxBytes));
  for (std::size_t piece : {std::size_t{1}, VurPipeReadBytes, std::size_t{1} + (size > 0 ? data[0] % 64 : 0)}) {
    bool cutFlooded = false;
    FUZZ_CHECK(Announced(input, piece, cutFlooded) == whole);
    FUZZ_CHECK(cutFlooded == flooded);
  }
  // Each number once, and no more of them than the lines of the writer's share.
  std::vector<std::int32_t> sorted = whole;
  std::sort(sorted.begin(), sorted.end());
  FUZZ_CHECK(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
  const std::string_view share = input.substr(0, VurPipeWriterMaxBytes);
  const auto lineEnds = static_cast<std::size_t>(std::count(share.begin(), share.end(), '\n'));
  FUZZ_CHECK(whole.size() <= lineEnds + 1);
  // The bytes after the share count for nothing: a flood announces what its share alone does,
  // but for a last line it never ended.
  if (size > VurPipeWriterMaxBytes) {
    bool ignored = false;
    const std::vector<std::int32_t> shareOnly = Announced(share, share.size(), ignored);
    FUZZ_CHECK(whole.size() <= shareOnly.size() && std::equal(whole.begin(), whole.end(), shareOnly.begin()));
  }
  return 0;
}
