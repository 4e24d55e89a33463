// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "core/date.hpp"
#include "core/result.hpp"
#include "instruments/credit/bond.hpp"
#include "marketcurves/curve_query.hpp"
#include "models/hull_white.hpp"

namespace korb::instruments::credit {

/// Exercise dates with their prices, per the face amount of the bond's cash flows.
using ExerciseSchedule = std::vector<std::pair<Date, double>>;

/// A bond the issuer may call (and the holder may put) at given prices on given dates, priced
/// on a Hull-White tree. `a`, `sigma`, spreads and bumps below are decimals; prices are in the
/// units of the bond's cash flows.
struct CallableBondInstrument {
  BondInstrument bond;
  ExerciseSchedule call_schedule;  ///< Sorted by date when built by `build_callable_bond`.
  std::optional<ExerciseSchedule> put_schedule;
  bool operator==(const CallableBondInstrument&) const = default;
};

/// How a callable bond without exercise entries is refused: in the words of the arguments
/// ("call_schedule or put_schedule must not be empty") or of the instrument
/// ("CallableBondInstrument requires at least one call or put entry").
enum class CallableBondMessage { Arguments, Instrument };

/// Refuses schedules without a call and without a put entry, worded by `message`, and an
/// exercise price that is NaN or infinite ("{schedule} ... item {i} ...").
Result<void> check_exercise_entries(const ExerciseSchedule& calls,
                                    const std::optional<ExerciseSchedule>& puts,
                                    CallableBondMessage message);

/// Builds the instrument: the call schedule sorted by date (stable), the put schedule as given.
/// Schedules that `check_exercise_entries` refuses are the error.
Result<CallableBondInstrument> build_callable_bond(
    BondInstrument bond, ExerciseSchedule calls, std::optional<ExerciseSchedule> puts,
    CallableBondMessage message = CallableBondMessage::Instrument);

/// What the tree prices: the bond's flows and the exercise prices after its evaluation date,
/// as times in years from the tree's start, and how its value today becomes a price on that
/// date.
struct TreeFlows {
  std::vector<models::TimedAmount> coupons;
  std::vector<models::TimedAmount> principal;  ///< Redemption and principal repayments.
  std::vector<models::TimedAmount> calls;
  std::vector<models::TimedAmount> puts;
  /// The date the prices are values on: the bond's `evaluation_date` on the curve, its
  /// `eval_date` or today when that is later.
  Date eval;
  /// The tree's start: today, the discount curve's first date (the evaluation date on a curve
  /// without one).
  Date base;
  /// When the tree starts before the evaluation date: the curve's discount factor there (real
  /// value) and its time on the tree. The price at a spread s is then the tree's value today
  /// over eval_df x exp(-s eval_t): a dirty price on the evaluation date, the spread
  /// compounding from that date on.
  bool forward = false;
  double eval_df = 1.0;
  double eval_t = 0.0;
};

/// Returns the flows the tree prices on `curve`: the bond's cash flows after its evaluation date
/// (without a forecast curve, so an unfixed floating coupon is the internal error) and the
/// call and put entries dated after it.
TreeFlows tree_flows(const CallableBondInstrument& cb, const CurveQuery& curve);

/// Builds the tree of the bond's event dates (its flows after the evaluation date, every call
/// and put date, the termination) from the start of `tree_flows`, fitted to the curve's
/// discount factors; a tree too large to build is the error.
Result<models::HullWhiteTree> build_tree(const CallableBondInstrument& cb, const CurveQuery& curve,
                                         double a, double sigma);

/// Returns the price of the bond with its options on `tree`, short rates raised by `spread`:
/// a dirty price on the evaluation date. Not finite when the tree's discounting overflows.
double price_with_tree(const TreeFlows& flows, const models::HullWhiteTree& tree, double spread);
double price_with_tree(const CallableBondInstrument& cb, const CurveQuery& curve,
                       const models::HullWhiteTree& tree, double spread);

/// The measures below build their trees with `build_tree` and return its error. Their prices
/// are dirty prices on the bond's evaluation date: the tree starts today, on the curve's first
/// date, so the short rate is uncertain from then on, and prices the flows and exercises after
/// the evaluation date; its value today over the curve's discount factor on that date is the
/// price. A price that is not finite (a sigma or spread at which the tree's discounting
/// overflows) is the error.
/// Returns the price with the options on a tree of (curve, a, sigma) at `spread`.
Result<double> tree_price(const CallableBondInstrument& cb, const CurveQuery& curve, double a,
                          double sigma, double spread);
/// Returns (Pd - Pu) / (2 bump P0) with the prices at oas, oas + bump and oas - bump. A bond
/// that pays nothing after its evaluation date is the error.
Result<double> effective_duration(const CallableBondInstrument& cb, const CurveQuery& curve,
                                  double a, double sigma, double oas, double bump);
/// Returns (Pu + Pd - 2 P0) / (bump^2 P0); errors as effective_duration.
Result<double> effective_convexity(const CallableBondInstrument& cb, const CurveQuery& curve,
                                   double a, double sigma, double oas, double bump);
/// Returns the price change per unit of sigma, from trees at sigma + bump and sigma - bump.
Result<double> vega(const CallableBondInstrument& cb, const CurveQuery& curve, double a,
                    double sigma, double oas, double bump);
/// Returns the spread in [-0.2, 0.2] at which the tree price equals `market_price` (a dirty
/// price on the bond's evaluation date), by Brent's method to 1e-10 in at most 100 iterations.
/// A bond that pays nothing after its evaluation date, a price outside the tree prices at the
/// bracket's ends (the message gives them) and the search's failure are the errors, as is the
/// tree's.
Result<double> option_adjusted_spread(const CallableBondInstrument& cb, const CurveQuery& curve,
                                      double market_price, double a, double sigma);

}  // namespace korb::instruments::credit
