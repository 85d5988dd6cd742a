/*
 * Prepares the settings, the technique list and the first three charts, and gives up only when the
 * techniques file is missing or unreadable. The phase file is opened before that check; the wheel
 * layout, the ini files and the charts wait until it has passed. The calculation rules are forced
 * after the ini files are read, so that values from those files cannot stand. Slot 0 is then
 * filled from the given clock and the settings, computed and copied to slots 1 and 2, before link
 * records replace single slots. Problems with the other files do not end the run and are only
 * collected in the notes.
 */
#include "viewer/startup.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "core/chart.h"
#include "core/chartrecord.h"
#include "core/conv.h"
#include "core/ini.h"
#include "core/settings.h"

namespace orva {

namespace {

void ForceCalculationRules() {
  UpdateSettings([](Settings& s) {
    s.TopocentricFlag = 1;
    s.PolarHouseMode = 1;
  });
}

void ComputeStartChart(ChartRecord& chart) { CalcChartEx(chart, 0, true, Undefined); }

}  // namespace

LocalClock CurrentLocalClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  LocalClock c;
  c.Year = local.tm_year + 1900;
  c.Month = local.tm_mon + 1;
  c.Day = local.tm_mday;
  // A leap second reads as 59.
  const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;
  // Packed digits, not a decimal hour: 14:35:20 gives 14 + 0.35 + 0.0020 = 14.3520.
  c.PackedTime = local.tm_hour + local.tm_min / 100.0 + sec / 10000.0;
  return c;
}

void SetDefaultNatalChart(ChartRecord& chart, const LocalClock& now) {
  // One snapshot serves every read below, so the place name and its coordinates belong together.
  const SettingsPtr s = CurrentSettings();
  chart.Mask.fill(0);
  for (int i = 0; i <= 9; ++i) chart.Mask[i] = 1;
  for (int i = 18; i <= 29; ++i) chart.Mask[i] = 1;
  // Must follow the loop above, which it partly overrides: 18 and 27 keep 1, while 19..26, 28 and
  // 29 end at 9.
  for (int i = 19; i <= 26; ++i) chart.Mask[i] = 9;
  chart.Mask[28] = 9;
  chart.Mask[29] = 9;
  chart.Moment.IYear = now.Year;
  chart.Moment.IMonth = now.Month;
  chart.Moment.IDay = now.Day;
  chart.Moment.DHNatal = now.PackedTime;
  chart.Moment.DGreen = s->DefaultDGreen;
  chart.Moment.DLatitude = s->DefaultLat;
  chart.Moment.DLongitude = s->DefaultLong;
  chart.Moment.DHeight = 0;
  chart.Moment.Place = Utf8Truncate(s->DefaultPlace, PlaceMaxLength);
  chart.AstName = "NonName1";
}

bool RunStartup(const std::string& programFolder, TScanList& scans, std::string& message,
                const LocalClock& now, StartupNotes* notes) {
  // An empty text means no problem, so results can be passed in unchecked; without notes they are
  // dropped.
  auto skipped = [notes](const std::string& problem) {
    if (notes != nullptr && !problem.empty()) notes->skipped.push_back(problem);
  };
  InitializeGlobals();
  const std::string folder = programFolder.empty() ? ProgramFolder() : programFolder;
  // "Phase.dat" is opened with the modules, before anything else is looked at.
  UpdateSettings([&](Settings& s) { skipped(OpenPhaseFile(s, folder + "Phase.dat")); });
  const std::string techniques = folder + TechniquesFileName;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(techniques, ec)) {
    message = MissingTechniquesMessage;
    if (notes != nullptr) {
      // Looks at the link itself, not its target: a dangling symbolic link is reported as "not a
      // plain file" instead of "missing".
      const bool there = std::filesystem::exists(std::filesystem::symlink_status(techniques, ec));
      notes->techniques = std::string("The folder ") + folder + " has no techniques file \"" + TechniquesFileName +
                          "\": " + techniques + (there ? " is not a plain file" : " is missing");
    }
    return false;
  }
  std::string why;
  if (!scans.LoadFromFile(techniques, &why)) {
    message = "Can't read the file OrvaS.scn!";
    if (notes != nullptr)
      notes->techniques = std::string("The techniques file \"") + TechniquesFileName + "\" of the folder " + folder +
                          " cannot be read: " + why;
    return false;
  }

  const std::string wheel = folder + "ORVANTIS.ZDI";
  UpdateSettings([&](Settings& s) {
    skipped(ReadWheelLayout(s.Wheel1, wheel, "ZOD_1"));
    ReadWheelLayout(s.Wheel2, wheel, "ZOD_2");
  });
  skipped(ReadSettingsIni(folder + "Orvantis8_V2.ini", ElementSet{4}));
  skipped(ReadSettingsIni(folder + "OrvaInterLinkIni.$$$", ElementSet{0, 1, 4}));
  skipped(ReadSystemIni());
  ForceCalculationRules();

  ChartSlotArray& charts = ChartSlots();
  for (ChartRecord& chart : charts) chart = ChartRecord{};
  SetDefaultNatalChart(charts[0], now);
  ForceCalculationRules();
  ComputeStartChart(charts[0]);
  // Copied after the computation, so slots 1 and 2 need none of their own and differ from slot 0
  // only in name.
  charts[1] = charts[0];
  charts[1].AstName = "NonName2";
  charts[2] = charts[0];
  charts[2].AstName = "Transit";

  // The current charts of the companion program, when it left them. A file that cannot be read
  // whole changes nothing; a record outside what a chart holds leaves its chart as it is.
  std::string linkProblem;
  const auto link = ReadLinkFile(folder + "OrvaInterLink.$$$", &linkProblem);
  skipped(linkProblem);
  if (link && notes != nullptr) notes->linkRecords = linkProblem;
  if (link) {
    for (std::size_t i = 0; i < LinkFileRecordCount; ++i) {
      // A slot without a usable record keeps the default chart computed above.
      if (!(*link)[i]) continue;
      CopyLinkRecordToChart(charts[i], *(*link)[i]);
      ComputeStartChart(charts[i]);
    }
  }
  return true;
}

bool RunStartup(const std::string& programFolder, TScanList& scans, std::string& message) {
  return RunStartup(programFolder, scans, message, CurrentLocalClock());
}

}  // namespace orva
