// The home location values.
#include "chartdata/homelocation.h"

namespace orva {

HomeLocationValues& HomeLocation() {
  static HomeLocationValues values;
  return values;
}

void ResetHomeLocation() { HomeLocation() = HomeLocationValues{}; }

}  // namespace orva
