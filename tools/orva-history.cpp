// orva-history: the aspect history of a program folder without windows.
//
//   orva-history --folder DIR [--days D] [--step TEXT] [--memory MB]
//
// Runs the start-up on DIR (its techniques file, settings files and link file), then the
// main window's Calculate from TMin (chart 2's moment) to TMin + D days (default 365) at the
// step TEXT (one of the step combo's texts, default "12h") with the techniques in use, and
// prints the history text of the print preview in UTF-8. The lines may hold MB megabytes
// (default: a quarter of the physical memory). Exit status 1 when the start-up fails (its
// message on standard error, then the folder and the path of the techniques file and what is
// wrong with it), 2 on a bad argument or a span that cannot be sampled, 3 when the lines would
// need more memory than they may hold (the message on standard error, no history printed).
// Outside files that are there but could not be taken (a FIFO in a file's place, a damaged
// link record) are named on standard error.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include "core/chartrecord.h"
#include "core/swehook.h"
#include "core/timescale.h"
#include "core/types.h"
#include "viewer/historytext.h"
#include "viewer/sampling.h"
#include "viewer/startup.h"
#include "viewer/techniques.h"

namespace {

int Usage(const std::string& problem) {
  std::cerr << "orva-history: " << problem
            << " (usage: orva-history --folder DIR [--days D] [--step TEXT] [--memory MB])\n";
  return 2;
}

// Days the calendar conversions hold comfortably beyond any start moment.
constexpr double MaxDays = 1e7;

bool ParseDays(std::string_view text, double& days) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, days);
  return ec == std::errc() && ptr == end && std::isfinite(days) && days > 0.0 && days <= MaxDays;
}

bool ParseMegabytes(std::string_view text, std::int64_t& megabytes) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, megabytes);
  return ec == std::errc() && ptr == end && megabytes > 0 && megabytes <= (std::int64_t{1} << 30);
}

std::string StepList() {
  std::string list;
  for (const char* s : orva::TimeStepTexts) list += (list.empty() ? "" : ", ") + std::string(s);
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orva;
  std::string folder;
  double days = 365.0;
  std::string step = TimeStepTexts[DefaultTimeStepIndex];
  bool haveFolder = false;
  SamplingOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg != "--folder" && arg != "--days" && arg != "--step" && arg != "--memory")
      return Usage("unknown argument \"" + arg + "\"");
    if (i + 1 >= argc) return Usage(arg + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--folder") {
      folder = value;
      haveFolder = !value.empty();
    } else if (arg == "--memory") {
      std::int64_t mb = 0;
      if (!ParseMegabytes(value, mb)) return Usage("--memory takes a number of megabytes above 0, not \"" + value + "\"");
      options.memoryBudget = mb * 1024 * 1024;
    } else if (arg == "--days") {
      if (!ParseDays(value, days)) return Usage("--days takes a number of days above 0 and up to 10000000, not \"" + value + "\"");
    } else {
      step = value;
    }
  }
  if (!haveFolder) return Usage("--folder is required");
  const int stepIndex = TimeStepIndexOf(step);
  if (stepIndex < 0) return Usage("--step takes one of " + StepList() + ", not \"" + step + "\"");
  if (folder.back() != '/') folder += '/';

  BindExternalEphemeris();  // as the program does at start-up
  TScanList scans;
  std::string message;
  StartupNotes notes;
  if (!RunStartup(folder, scans, message, CurrentLocalClock(), &notes)) {
    // The window's message, then where the techniques file was looked for and what was wrong.
    std::cerr << message << "\n";
    if (!notes.techniques.empty()) std::cerr << "orva-history: " << notes.techniques << "\n";
    return 1;
  }
  for (const std::string& note : notes.skipped) std::cerr << "orva-history: skipped " << note << "\n";

  // The main window: TMin is chart 2's moment, TMax its date and time D days later in zone 0.
  const MomentRecord tMin = ChartSlot(2).Moment;
  const double t1 = MomentToCenturies(tMin);
  MomentRecord tMax;
  CenturiesToMoment(tMax, t1 + days * OneDay);
  SamplingGrid grid;
  std::string error;
  if (!MakeSamplingGrid(t1, MomentToCenturies(tMax), stepIndex, grid, error)) {
    std::cerr << "orva-history: " << error << "\n";
    return 2;
  }
  LineList lines;
  const CalculationResult result = CalculateAll(scans, ChartSlot(0), tMin, grid, nullptr, lines, options);
  if (result.end == CalculationResult::End::OverBudget) {
    const std::int64_t budget = options.memoryBudget > 0 ? options.memoryBudget : DefaultMemoryBudget();
    std::cerr << "orva-history: " << OverBudgetMessage(budget) << "\n";
    return 3;
  }
  std::cout << HistoryText(lines, MomentZone(tMin));
  return std::cout.good() ? 0 : 1;
}
