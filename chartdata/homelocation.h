#pragma once
// The home location: the computer's own zone, latitude, longitude and place name. Program-wide
// values with built-in defaults; the home-location dialog changes them while the program runs,
// and nothing saves them.

#include <string>

namespace orva {

struct HomeLocationValues {
  double Zone = 3.0;         // packed hours, east of Greenwich positive
  double Latitude = 55.45;   // packed degrees, north positive
  double Longitude = 37.35;  // packed degrees, east positive
  std::string Place = "Москва";  // up to 78 characters
};

// The one set of home values (GUI thread).
HomeLocationValues& HomeLocation();
// Back to the defaults (tests).
void ResetHomeLocation();

}  // namespace orva
