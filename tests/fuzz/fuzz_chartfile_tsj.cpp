// Fuzz entry point: the input is a ".TSJ" chart file; it is read, a chart is added and an entry
// deleted, and what nobody touched stays.
#include "fuzz_chartfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orva::fuzz::FuzzChartFile(data, size, ".tsj");
  return 0;
}
