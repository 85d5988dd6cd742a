// Fuzz entry point: the input is the link file "OrvaInterLink.$$$". Every record taken lies in
// what a chart holds, writes back to itself, and is computed as the start-up computes it.
#include "core/chart.h"
#include "core/chartrecord.h"
#include "fuzz_support.h"

using namespace orva;
using namespace orva::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = Folder() / "OrvaInterLink.$$$";
  WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
  std::string problem;
  const auto records = ReadLinkFile(file, &problem);
  FUZZ_CHECK(records.has_value() == (size >= ChartLinkRecordSize * LinkFileRecordCount));
  if (!records) return 0;
  for (std::size_t k = 0; k < LinkFileRecordCount; ++k) {
    if (!(*records)[k]) {
      FUZZ_CHECK(problem.find("record " + std::to_string(k + 1) + " ") != std::string::npos);
      continue;
    }
    const ChartLinkRecord& r = *(*records)[k];
    FUZZ_CHECK(IsValidMoment(r.Moment));
    std::array<unsigned char, ChartLinkRecordSize> bytes{};
    WriteChartLinkRecord(r, bytes);
    const auto back = ReadChartLinkRecord(bytes);
    FUZZ_CHECK(back.has_value() && *back == r);
    ChartRecord chart;
    chart.Mask.fill(1);
    CopyLinkRecordToChart(chart, r);
    CalcChartEx(chart, 0, true, Undefined);
  }
  return 0;
}
