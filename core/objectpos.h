#pragma once
// The position of one object at one moment and place, computed by the
// ordinary chart computation so that it is exactly the one a full chart
// holds. Each call works on a chart of its own: no chart slot is touched.

namespace orva {

// GeoLong of the object (0..39) at T for a place in decimal degrees (east and
// north positive). Undefined for an object outside 0..39.
double ObjectLongitudeAt(int object, double T, double geoLongitude, double geoLatitude);
// The same with the sidereal correction on: Sidereal of the object.
double ObjectSiderealLongitudeAt(int object, double T, double geoLongitude, double geoLatitude);

}  // namespace orva
