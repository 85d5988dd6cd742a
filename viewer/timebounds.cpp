// The time bounds after an edit: the shared zone and place, the order and the shortest span.
#include "viewer/timebounds.h"

#include <utility>

#include "core/timescale.h"

namespace orva {

void SettleTimeBounds(MomentRecord& tmin, MomentRecord& tmax, bool minEdited) {
  const MomentRecord& edited = minEdited ? tmin : tmax;
  MomentRecord& other = minEdited ? tmax : tmin;
  const double instant = MomentToCenturies(other);
  other.DGreen = edited.DGreen;
  other.Place = edited.Place;
  other.DLatitude = edited.DLatitude;
  other.DLongitude = edited.DLongitude;
  other.DHeight = edited.DHeight;
  CenturiesToMoment(other, instant);
  OrderTimeBounds(tmin, tmax);
}

void OrderTimeBounds(MomentRecord& tmin, MomentRecord& tmax) {
  if (MomentToCenturies(tmax) < MomentToCenturies(tmin)) std::swap(tmin, tmax);
  const double shortest = OneDay / 48.0;
  if (MomentToCenturies(tmax) - MomentToCenturies(tmin) < shortest)
    CenturiesToMoment(tmax, MomentToCenturies(tmin) + shortest);
}

}  // namespace orva
