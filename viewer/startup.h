#pragma once
// The start-up without its windows: the techniques file check, the settings files, the
// technique list, the six chart records with the default natal chart and the link file of the
// companion program. Both the program and the command-line tools run it before anything else.

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/techniques.h"

namespace orva {

inline constexpr const char* TechniquesFileName = "OrvaS.scn";
inline constexpr const char* MissingTechniquesMessage = "Can't find the file OrvaS.scn!";

// A local date and clock time: the moment of the default natal chart.
struct LocalClock {
  std::int32_t Year = 2000, Month = 1, Day = 1;
  double PackedTime = 0;  // hour + minute / 100 + second / 10000
};

// The computer's current local date and time (milliseconds dropped).
LocalClock CurrentLocalClock();

// Sets chart 0 to its defaults for the given moment: the default mask, the default zone, place,
// latitude and longitude of the settings, height 0 and the name "NonName1".
void SetDefaultNatalChart(ChartRecord& chart, const LocalClock& now);

// What the start-up met in the outside files, for the command-line tools to print (the window
// shows only the start-up's message): why the techniques file was refused, naming the folder and
// the path; and one line for every other file that is there but was passed over (a FIFO or a
// device in its place, a file too large or unreadable, a link record outside what a chart holds).
// `linkRecords` repeats the reasons of the link records that were refused, which the window shows.
struct StartupNotes {
  std::string techniques;
  std::vector<std::string> skipped;
  std::string linkRecords;
};

// The start-up of the program folder `programFolder` (ending in a path separator, or empty for
// the program folder of the settings). False when the techniques file is missing or cannot be
// read; `message` then holds the text to show ("Can't find the file OrvaS.scn!" when it is
// missing or no plain file) and no settings or charts were touched. On success the technique list
// is loaded, the settings are read, charts 0..2 are computed (from the link file when it exists)
// and the topocentric and automatic high-latitude rules are on.
bool RunStartup(const std::string& programFolder, TScanList& scans, std::string& message);
bool RunStartup(const std::string& programFolder, TScanList& scans, std::string& message,
                const LocalClock& now, StartupNotes* notes = nullptr);

}  // namespace orva
