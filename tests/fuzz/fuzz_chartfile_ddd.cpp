// Fuzz entry point: the input is a ".DDD" chart file; it is read, a chart is added and an entry
// deleted, and what nobody touched stays.
#include "fuzz_chartfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orva::fuzz::FuzzChartFile(data, size, ".ddd");
  return 0;
}
