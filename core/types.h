#pragma once
// Values shared by every part of the program.

#include <cstdint>

namespace orva {

// Marks a position not computed, a sample out of orb or a value not set.
inline constexpr double Undefined = 1e10;

// One day in Julian centuries (kept to ten significant digits on purpose:
// stored values and event times were computed with exactly this figure).
inline constexpr double OneDay = 2.737850787e-05;

// 40 seconds in centuries: the step used for speeds.
inline constexpr double SpeedStep = 1.2675235125e-08;

// Days in a tropical year.
inline constexpr double TropicalYear = 365.24219879;

// One second in centuries, 1 / (86400 * 36525).
inline constexpr double OneSecond = 3.16880878125e-10;

// Objects 0..39 of a chart.
inline constexpr int ObjectCount = 40;

// Objects 0..9 (Sun .. Pluto) carry the extra tables of a chart.
inline constexpr int PlanetCount = 10;

// Number of chart slots kept by the program.
inline constexpr int ChartSlotCount = 6;

// Number of sidereal modes (ayanamsa columns).
inline constexpr int SiderealModeCount = 18;

inline bool IsUndefined(double v) { return v >= Undefined * 0.5; }

}  // namespace orva
