#pragma once
// Values shared by every part of the program.

namespace orva {

// Marks a position not computed, a sample out of orb or a value not set.
inline constexpr double Undefined = 1e10;

// One day in Julian centuries.
inline constexpr double OneDay = 2.737850787e-05;

// Objects 0..39 of a chart.
inline constexpr int ObjectCount = 40;

inline bool IsUndefined(double v) { return v >= Undefined * 0.5; }

}  // namespace orva
