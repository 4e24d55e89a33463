// SPDX-License-Identifier: MIT
#pragma once

namespace korb::curves {

/// A day number held as a whole day number `anchor` and a distance `offset` in days from it.
/// The schemes read it through its distances to node and knot days, which are exact for whole
/// days and keep a point between two days to the precision of its offset, where the day number
/// itself (some 7.4e5) holds it only to about 1.2e-10 of a day.
struct DayPoint {
  double anchor = 0.0;
  double offset = 0.0;

  /// Returns the distance in days from the day number x to this point: (anchor - x) + offset.
  double from(double x) const { return (anchor - x) + offset; }
  /// Returns the distance in days from this point to the day number x: (x - anchor) - offset.
  double to(double x) const { return (x - anchor) - offset; }
  /// Returns the day number, rounded to a float.
  double day() const { return anchor + offset; }
};

}  // namespace korb::curves
