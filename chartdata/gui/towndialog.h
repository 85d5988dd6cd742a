#pragma once
// The town atlas dialog: a town by country, region and name, with its coordinates and the zone
// in force on the chart's date, and the world map with the town marked.

#include <string>

class QFont;

namespace orva {

// True when the dialog closed with OK: then `name` is the town's name (at most maxLen
// characters), latitude and longitude its packed values (Undefined when the line has none) and
// zone its packed zone when "Read Time Zone" was enabled and checked, else Undefined.
// defaultName is not used.
bool ChooseTown(const QFont& font, const std::string& defaultName, std::string& name,
                int maxLen, double& latitude, double& longitude, double& zone,
                double chartDateT);

}  // namespace orva
