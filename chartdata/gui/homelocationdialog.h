#pragma once
// The home-location dialog: edits the computer's zone, latitude, longitude and place.

namespace orva {

// Shows the dialog beside the pointer; the home values change only on OK. chartDateT is the
// date the atlas button reads zones for.
void EditHomeLocation(double chartDateT);

}  // namespace orva
