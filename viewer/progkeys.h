#pragma once
// Progression keys: the progressed moment of the keyed time conversions "ANALITIC_PROGRESSION"
// (one mapping) and "ANALITIC_DIRECTION" (two mappings). Key 0 is linear (a tropical year of life
// per day), key 1 follows the Sun's hour angle, key 2 the Sun's diurnal position and key 3
// sidereal time. Angles in decimal degrees, moments in Julian centuries of Universal Time,
// latitude north and longitude east positive. All functions are pure.

#include <array>
#include <memory>

#include "core/interpolatedephemeris.h"

namespace orva {

// Empty slot of the root table of SolveEclipticPoint.
inline constexpr double NoEclipticRoot = 1e9;

// The progressed moment for key 0..3. latitude2 is not read; longitude2 serves key 3. Any
// other key, and an iteration that does not settle, give the key-0 result.
double SolveKeyedTime(int key, double birthT, double targetT, double latitude, double longitude,
                      double latitude2, double longitude2);

// SolveKeyedTime applied twice: first to targetT, then to its result.
double SolveKeyedTimeTwice(int key, double birthT, double targetT, double latitude, double longitude);

// The keyed conversions of one run of target moments, as SolveKeyedTime and SolveKeyedTimeTwice
// compute them: on settings taken once, with the values at the reference moment kept while it
// stays the same, and with the Sun read from a source of positions: computed directly, or an
// interpolated ephemeris along the target moments and along the progressed moments, which move
// on by a tropical year's part of them (twice over for the directions). One solver serves one
// thread.
class KeyedTimeSolver {
 public:
  explicit KeyedTimeSolver(const ApparentOptions& opt);
  // Target moments `spacing` centuries apart.
  KeyedTimeSolver(const std::shared_ptr<InterpolatedEphemeris>& ephemeris, double spacing);
  ~KeyedTimeSolver();
  KeyedTimeSolver(const KeyedTimeSolver&) = delete;
  KeyedTimeSolver& operator=(const KeyedTimeSolver&) = delete;

  double Solve(int key, double birthT, double targetT, double latitude, double longitude, double latitude2,
               double longitude2);
  double SolveTwice(int key, double birthT, double targetT, double latitude, double longitude);
  // Key 2's next search starts afresh rather than from the last one.
  void StartRun() { keyPointHints_ = {}; }

  // Where the last search of key 2 on a level ended, to start the next one from.
  struct KeyPointHint {
    bool valid = false;
    double l = 0, result = 0;
    double slope = 0;       // of the key quantity there, degrees per century
    bool measured = false;  // the slope was measured near the crossing, not assumed
    bool anchored = false;  // a computed point to measure the slope from
    double anchorX = 0, anchorQ = 0;
  };

 private:
  // level 0: the target moments; 1: moments progressed once.
  double SolveAt(int level, int key, double birthT, double targetT, double latitude, double longitude,
                 double latitude2, double longitude2);

  struct Reference {
    bool valid = false;
    int key = 0;
    double birthT = 0, latitude = 0, longitude = 0;
    double g = 0;     // the key quantity's reference value
    double hourAngle = 0, offset = 0;  // key 2: the Sun's hour angle, g's offset from 270 minus it
    double sunB = 0;  // the Sun at the reference moment
    double cosG = 1, sinG = 0, cosSunB = 1, sinSunB = 0;  // of g and sunB, for right ascensions
  };
  DirectBodyPositions direct_;  // the reference moment's Sun
  std::array<std::unique_ptr<BodyPositionSource>, 3> sun_;  // target, progressed once, twice
  Reference reference_;
  std::array<KeyPointHint, 2> keyPointHints_;
};

// Key 1: the advance from birth to x of the Sun's hour angle, 0..360.
double SolarKeyQuantity(double longitude, double x, double mcAtBirth, double sunAtBirth);

// Key 2: the Sun's diurnal position at T (0 rising, 270 upper culmination, 180 setting,
// 90 lower culmination), 0..360: EclipticPointForMoment of the Sun wherever that root follows
// the Sun through its day; where it jumps (near rising and setting from |tan(lat) tan(decl)| =
// 0.8436 on, around the culmination nearest the horizon where the Sun does not set or rise),
// the position passes steadily over from the root's last such value to its next.
double KeyPointLongitude(double T, double latitude, double longitude);

// Key 3: sidereal time in degrees, not reduced; only differences are meaningful.
double SiderealTimeKey(double T, double longitude);

// The diurnal position of the ecliptic point (lambda, beta) at T, 0..360. A point exactly on
// the horizon or on a turning point of the equation still gets a position (never the empty-slot
// value).
double EclipticPointForMoment(double lambda, double beta, double T, double latitude, double longitude);

// Up to three roots of the diurnal-position equation in ascending order; empty slots hold
// NoEclipticRoot.
void SolveEclipticPoint(double& root1, double& root2, double& root3, double& root4, double ramc,
                        double alpha, double delta, double latitude);

}  // namespace orva
