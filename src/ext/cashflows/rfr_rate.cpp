// SPDX-License-Identifier: MIT
#include "cashflows/rfr_rate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "autodiff/chain_rules.hpp"
#include "calendar/date_arithmetic.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/internal_error.hpp"
#include "core/overloaded.hpp"

namespace korb::cashflows {
namespace {

using calendar::BusinessCalendar;
using calendar::DayCountConvention;

enum class Walk { PaymentDelay, ObservationShift, Lockout, Lookback };

struct WalkPlan {
  Walk walk;
  int32_t n;
  bool averaged;
  Date start;
  Date end;
  DayCountConvention convention;
  const Fixings* fixings;
  double spread;
  SpreadMethod spread_method;
  const BusinessCalendar* calendar;
};

// The walk of a fixing method: its kind, its day count n and whether it averages.
struct WalkKind {
  Walk walk = Walk::PaymentDelay;
  int32_t n = 0;
  bool averaged = false;
};

WalkKind walk_kind(const FixingMethod& method) {
  return std::visit(Overloaded{
                        [](const fixing::RFRPaymentDelay&) { return WalkKind{}; },
                        [](const fixing::RFRObservationShift& m) {
                          return WalkKind{Walk::ObservationShift, m.days, false};
                        },
                        [](const fixing::RFRLockout& m) {
                          return WalkKind{Walk::Lockout, m.days, false};
                        },
                        [](const fixing::RFRLookback& m) {
                          return WalkKind{Walk::Lookback, m.days, false};
                        },
                        [](const fixing::RFRPaymentDelayAverage&) {
                          return WalkKind{Walk::PaymentDelay, 0, true};
                        },
                        [](const fixing::RFRObservationShiftAverage& m) {
                          return WalkKind{Walk::ObservationShift, m.days, true};
                        },
                        [](const fixing::RFRLookoutAverage& m) {
                          return WalkKind{Walk::Lockout, m.days, true};
                        },
                        [](const fixing::RFRLookbackAverage& m) {
                          return WalkKind{Walk::Lookback, m.days, true};
                        },
                    },
                    method);
}

WalkPlan make_spec(const FixingMethod& method, Date start, Date end, DayCountConvention convention,
                   const Fixings* fixings, double spread, SpreadMethod spread_method,
                   const BusinessCalendar& calendar) {
  const WalkKind kind = walk_kind(method);
  return WalkPlan{kind.walk,  kind.n,  kind.averaged, start,         end,
                  convention, fixings, spread,        spread_method, &calendar};
}

}  // namespace

Result<void> check_observation_lag(const FixingMethod& method, Date first_start, Date last_end,
                                   const BusinessCalendar& calendar) {
  const WalkKind kind = walk_kind(method);
  if (!calendar.has_business_weekday()) return {};
  // An observation shift walks the business days of the shifted period, which begins and ends
  // on business days: the first start bounds a shift back, the last end a shift forward.
  if (kind.walk == Walk::ObservationShift && kind.n != 0) {
    return calendar::check_business_days(kind.n > 0 ? first_start : last_end, -int64_t{kind.n},
                                         calendar, "observation_shift");
  }
  // Every other walk closes its last night on the first business day on or after the end.
  Date close = last_end;
  if (first_start < last_end && !calendar.is_business_day(last_end)) {
    if (!calendar::check_business_days(last_end, 1, calendar, "end")) {
      return Error{"an overnight period ending " + last_end.to_string() +
                   " closes its last night on the next business day, outside the dates " +
                   Date::min().to_string() + " to " + Date::max().to_string()};
    }
    close = calendar.next_business_day(last_end);
  }
  if (kind.walk != Walk::Lookback || kind.n == 0) return {};
  // A lookback observes n business days before each day of the walk: the first start bounds a
  // look back, the close a look forward.
  return calendar::check_business_days(kind.n > 0 ? first_start : close, -int64_t{kind.n}, calendar,
                                       "lookback");
}

namespace {

// True for the walks the closed form covers: payment delay or observation shift, on a period
// convention that counts actual days.
bool closed_form_covers(Walk walk, DayCountConvention convention) {
  return (walk == Walk::PaymentDelay || walk == Walk::ObservationShift) &&
         calendar::actual_days_basis(convention) != 0.0;
}

// n business days before d.
Date shift_back(Date d, int32_t n, const BusinessCalendar& calendar) {
  if (n == std::numeric_limits<int32_t>::min()) internal_error("date overflow");
  return calendar::add_business_days(d, -n, calendar);
}

// The daily rates of the walk, one business day at a time, in Number arithmetic: the literal
// form of the compounding, taken by every walk the closed form below does not cover. Each kind
// of walk has its own loop over the days; they share the quotes, the compounding of a day and
// the finish.
class LiteralWalk {
 public:
  LiteralWalk(const WalkPlan& plan, const curves::CurveQuery& curve)
      : sp_(plan),
        curve_(curve),
        cal_(*plan.calendar),
        isda_(!plan.averaged && plan.spread_method == SpreadMethod::ISDACompounding),
        acc_(plan.averaged ? 0.0 : 1.0) {}

  Number run() && {
    switch (sp_.walk) {
      case Walk::PaymentDelay:
      case Walk::ObservationShift:
        walk_days();
        break;
      case Walk::Lookback:
        walk_looking_back();
        break;
      case Walk::Lockout:
        walk_locked_out();
        break;
    }
    const double D = year_fraction(sp_.convention, sp_.start, sp_.end);
    if (sp_.averaged) return std::move(acc_) / D + spread();
    if (isda_) return (std::move(acc_) - 1.0) / D;
    return (std::move(acc_) - 1.0) / D + spread();
  }

 private:
  double spread() const { return sp_.spread / 100.0; }
  double yf(Date a, Date b) const { return step_year_fraction(sp_.convention, a, b, sp_.end); }

  // The rate observed on `obs` for the night from a to b: its fixing, else the curve's forward
  // rate.
  Number quote(Date obs, Date a, Date b) const {
    if (sp_.fixings != nullptr && !sp_.fixings->empty()) {
      const auto it = sp_.fixings->find(obs);
      if (it != sp_.fixings->end()) return it->second / 100.0;
    }
    return curve_.forward_rate(a, b);
  }

  // Takes a day of rate r and year fraction w into the sum or the product.
  void combine(const Number& r, double w) {
    if (sp_.averaged) {
      acc_ = std::move(acc_) + r * w;
    } else if (isda_) {
      acc_ = std::move(acc_) * (1.0 + (r + spread()) * w);
    } else {
      acc_ = std::move(acc_) * (1.0 + r * w);
    }
  }

  // Payment delay and observation shift: each business day of the (shifted) period observes
  // itself.
  void walk_days() {
    Date from = sp_.start, to = sp_.end;
    if (sp_.walk == Walk::ObservationShift) {
      from = shift_back(sp_.start, sp_.n, cal_);
      to = shift_back(sp_.end, sp_.n, cal_);
    }
    for (Date d = from; d < to;) {
      const Date nx = cal_.next_business_day(d);
      combine(quote(d, d, nx), yf(d, nx));
      d = nx;
    }
  }

  // Lookback: each business day of the period, weighted by its own night, observes the day n
  // business days before it.
  void walk_looking_back() {
    if (!(sp_.start < sp_.end)) return;
    Date ob = shift_back(sp_.start, sp_.n, cal_);
    for (Date d = sp_.start; d < sp_.end;) {
      const Date nx = cal_.next_business_day(d);
      const double w = yf(d, nx);
      const Date ob_next = shift_back(nx, sp_.n, cal_);
      // A start that is not a business day looks back to the same day as the business day
      // after it; that sub-period observes the looked-back day over its own night.
      const Date ob_end = ob < ob_next ? ob_next : cal_.next_business_day(ob);
      combine(quote(ob, ob, ob_end), w);
      d = nx;
      ob = ob_next;
    }
  }

  // Lockout: the last n business days of the period take the rate of the day before them.
  void walk_locked_out() {
    std::size_t count = 0;
    for (Date d = sp_.start; d < sp_.end; d = cal_.next_business_day(d)) ++count;
    if (count == 0) index_out_of_bounds(0, 0);
    // A negative count compares as a large unsigned number, so it freezes every day.
    const uint64_t n = static_cast<uint32_t>(sp_.n);
    const std::size_t m = count > n ? count - static_cast<std::size_t>(n) : 0;
    const std::size_t j = m >= 1 ? m - 1 : 0;
    std::optional<Number> frozen;
    Date d = sp_.start;
    for (std::size_t k = 0; k < count; ++k) {
      const Date e = k + 1 < count ? cal_.next_business_day(d) : sp_.end;
      const double w = yf(d, e);
      if (k < m) {
        Number q = quote(d, d, e);
        if (k == j) frozen = q;
        combine(q, w);
      } else {
        if (!frozen) frozen = quote(d, d, e);  // m = 0: the first day is the frozen one
        combine(*frozen, w);
      }
      d = e;
    }
  }

  const WalkPlan& sp_;
  const curves::CurveQuery& curve_;
  const BusinessCalendar& cal_;
  const bool isda_;
  Number acc_;  // the sum of weighted rates, or the product of daily factors
};

Number literal_walk(const WalkPlan& sp, const curves::CurveQuery& curve) {
  return LiteralWalk(sp, curve).run();
}

// ln(1 + x). A day's factor has |x| of about 1e-4, where the series to x^6 is exact in double
// precision (the next term is below 1e-18 of the sum for |x| < 2^-10) and costs a few products;
// larger |x| go to the library.
inline double log1p_small(double x) {
  if (!(std::abs(x) < 0x1p-10)) return std::log1p(x);
  constexpr double c2 = 1.0 / 2, c3 = 1.0 / 3, c4 = 1.0 / 4, c5 = 1.0 / 5, c6 = 1.0 / 6;
  return x - x * x * (c2 - x * (c3 - x * (c4 - x * (c5 - x * c6))));
}

// The stretches of constant rate in Number form: each stretch's rate as a Number, the
// derivatives of the rates summed densely (second-order ones for Dual2 rates). `compounded`
// says that the result is exp of the sum (minus one, scaled), not the sum scaled.
class DenseRates {
 public:
  using Stretch = curves::ConstantRate;
  using Value = Number;
  DenseRates(ForecastWalk& forecast, bool compounded)
      : forecast_(forecast), compounded_(compounded) {}
  const Stretch* stretch(Date d) { return forecast_.stretch(d); }
  static double rate(const Stretch& st) { return autodiff::real(st.rate); }
  static bool has_gradient(const Stretch& st) { return !std::holds_alternative<double>(st.rate); }
  /// Adds k times the stretch rate's derivatives to the sum, the rate entering the current
  /// step's rate with weight a; returns false for rates of both orders in one walk.
  bool add(const Stretch& st, double k, double a) {
    if (const Dual2* c = std::get_if<Dual2>(&st.rate)) {
      if (!grad_.empty()) return false;
      second_.add(*c, k, a);
      return true;
    }
    if (!second_.empty() && !std::holds_alternative<double>(st.rate)) return false;
    return grad_.add(st.rate, k);
  }
  /// Ends the current step, whose f''(r) is k2.
  void end_step(double k2) {
    if (!second_.empty()) second_.end_step(k2);
  }
  // True while no stretch added a gradient: the result is then a float.
  bool constant() const { return grad_.empty() && second_.empty(); }
  Number result(double value, double scale) && {
    if (!second_.empty()) return std::move(second_).result(value, scale, compounded_);
    return std::move(grad_).result(value, scale);
  }

 private:
  ForecastWalk& forecast_;
  bool compounded_;
  autodiff::GradientSum grad_;
  autodiff::SecondOrderSum second_;
};

// The stretches of constant rate with node terms: the derivative of the result is kept as the
// stretches' terms with their factors, for a caller that collects derivatives node by node.
class TermRates {
 public:
  using Stretch = curves::ConstantRateTerms;
  using Value = double;
  TermRates(ForecastWalk& forecast, RateTerms& out) : forecast_(forecast), out_(out) {}
  const Stretch* stretch(Date d) { return forecast_.stretch_terms(d); }
  static double rate(const Stretch& st) { return st.rate; }
  static bool has_gradient(const Stretch& st) { return st.terms.nodes != nullptr; }
  bool add(const Stretch& st, double k, double /*a*/) {
    out_.parts.emplace_back(st.terms, k);
    return true;
  }
  // First derivatives only.
  static void end_step(double /*k2*/) {}
  bool constant() const { return out_.parts.empty(); }
  double result(double value, double scale) && {
    out_.scale = scale;
    return value;
  }

 private:
  ForecastWalk& forecast_;
  RateTerms& out_;
};

// The payment-delay or observation-shift rate in closed form, taken in named steps: the walk's
// dates and the fixings in it (`plan_walk`), then from `run` the single steps and the stretches
// of constant rate, then the finish. Any step may find that the walk must be literal (another
// walk, a period convention that does not count actual days, a curve without stretches of
// constant rate, rates of both orders, a daily factor that is not positive): `run` then gives
// nothing.
//
// Inside a stretch where the curve's rate c is constant, a step of g calendar days contributes
// the factor (1 + c g / B) (c + s with ISDA compounding), B the convention's days per year;
// the business-day index counts the steps of each length g, so that a stretch costs one
// log1p per step length, not one factor per day. Steps that leave a stretch and days with a
// fixing are taken one by one. The product is kept as a sum of logarithms, so P - 1 comes from
// expm1 without cancellation; the derivatives of the rate follow from those of the c: the sum
// is a sum of functions f(r) of the steps' rates, each r one c or a mean of a few, so its
// gradient sums f'(r) grad r and its second derivatives f''(r) grad r grad r^T + f'(r) hess r.
template <class Rates>
class ClosedForm {
 public:
  using Value = typename Rates::Value;
  using Stretch = typename Rates::Stretch;

  ClosedForm(const WalkPlan& plan, Rates& rates)
      : sp_(plan), rates_(rates), cal_(*plan.calendar), isda_(is_isda(plan)) {}

  /// Returns the rate, or nothing when the walk must be literal.
  std::optional<Value> run() {
    if (!plan_walk()) return std::nullopt;
    Date d = from_;
    while (d < to_) {
      const std::optional<Date> next = fixing_or_holiday(d) ? single_step(d) : stretch_from(d);
      if (!next) return std::nullopt;
      d = *next;
    }
    return finish();
  }

 private:
  static bool is_isda(const WalkPlan& sp) {
    return !sp.averaged && sp.spread_method == SpreadMethod::ISDACompounding;
  }
  double spread() const { return sp_.spread / 100.0; }
  bool fixed_on(Date d) const {
    return next_fixed_ < fixed_.size() && fixed_[next_fixed_].first == d;
  }
  bool fixing_or_holiday(Date d) const { return !cal_.is_business_day(d) || fixed_on(d); }

  // The walk's dates and its days that carry a fixing; false for a walk the closed form does
  // not cover.
  bool plan_walk() {
    if (!closed_form_covers(sp_.walk, sp_.convention)) return false;
    basis_ = calendar::actual_days_basis(sp_.convention);
    from_ = sp_.start;
    to_ = sp_.end;
    if (sp_.walk == Walk::ObservationShift) {
      from_ = shift_back(sp_.start, sp_.n, cal_);
      to_ = shift_back(sp_.end, sp_.n, cal_);
    }
    if (!(from_ < to_)) return false;
    calendar::require_business_weekday(cal_);
    // The walk's last date: the first business day on or after `to`.
    last_ = cal_.is_business_day(to_) ? to_ : cal_.next_business_day(to_);
    fixings_in_walk();
    return true;
  }

  // The walk's days that carry a fixing, in date order: `from` and the business days before
  // `last`, found from the smaller of the fixings and the walk.
  void fixings_in_walk() {
    if (sp_.fixings == nullptr || sp_.fixings->empty()) return;
    auto in_walk = [&](Date d) {
      return d >= from_ && d < last_ && (d == from_ || cal_.is_business_day(d));
    };
    if (sp_.fixings->size() <= static_cast<std::size_t>(days_between(from_, last_))) {
      for (const auto& [d, v] : *sp_.fixings)
        if (in_walk(d)) fixed_.emplace_back(d, v);
      std::sort(fixed_.begin(), fixed_.end());
      return;
    }
    for (Date d = from_; d < last_; d = cal_.next_business_day(d)) {
      const auto it = sp_.fixings->find(d);
      if (it != sp_.fixings->end()) fixed_.emplace_back(d, it->second);
    }
  }

  // The rate of the step from d to nx: its fixing, or the curve's rate over the step, the
  // day-weighted mean of the rates of the stretches it crosses (what forward_rate gives,
  // without the rounding of a ratio of discount factors).
  std::optional<double> step_rate(Date d, Date nx, bool& has_gradient) {
    if (fixed_on(d)) return fixed_[next_fixed_++].second / 100.0;
    double r = 0.0;
    for (Date a = d; a < nx;) {
      const Stretch* st = rates_.stretch(a);
      if (st == nullptr) return std::nullopt;
      const Date b = std::min(st->end, nx);
      r += rates_.rate(*st) * static_cast<double>(days_between(a, b));
      has_gradient = has_gradient || rates_.has_gradient(*st);
      a = b;
    }
    return r / static_cast<double>(days_between(d, nx));
  }

  // One day taken by itself: the step from d to the next business day, with its fixing or the
  // curve's rate over the step. Returns the next business day.
  std::optional<Date> single_step(Date d) {
    const Date nx = cal_.next_business_day(d);
    const double w = step_year_fraction(sp_.convention, d, nx, sp_.end);
    bool has_gradient = false;
    const std::optional<double> r = step_rate(d, nx, has_gradient);
    if (!r) return std::nullopt;
    // d sum / d r and d2 sum / d r2
    double k = w, k2 = 0.0;
    if (sp_.averaged) {
      sum_ += *r * w;
    } else {
      const double x = (*r + (isda_ ? spread() : 0.0)) * w;
      if (!(x > -1.0)) return std::nullopt;
      sum_ += log1p_small(x);
      if (has_gradient) {
        k = w / (1.0 + x);
        k2 = -(k * k);
      }
    }
    if (has_gradient && !add_step_gradient(d, nx, k, k2)) return std::nullopt;
    return nx;
  }

  // The derivatives of a single step, from the stretches it crosses asked again (only a curve
  // of duals has them): each stretch's share of the step's days.
  bool add_step_gradient(Date d, Date nx, double k, double k2) {
    const double g = static_cast<double>(days_between(d, nx));
    for (Date a = d; a < nx;) {
      const Stretch* st = rates_.stretch(a);
      if (st == nullptr) return false;
      const Date b = std::min(st->end, nx);
      const double share = static_cast<double>(days_between(a, b)) / g;
      if (!rates_.add(*st, k * share, share)) return false;
      a = b;
    }
    rates_.end_step(k2);
    return true;
  }

  // The steps from d inside the stretch that holds there, up to the walk's end and the next
  // fixing, then a step from the last of them that leaves the stretch. Returns the date
  // reached.
  std::optional<Date> stretch_from(Date d) {
    const Stretch* stretch = rates_.stretch(d);
    if (stretch == nullptr) return std::nullopt;
    Date limit = std::min(stretch->end, last_);
    if (next_fixed_ < fixed_.size()) limit = std::min(limit, fixed_[next_fixed_].first);
    // The steps of the business days from d to the last one on or before `limit`, u.
    steps_.longest = 0;
    steps_.longer.clear();
    const Date u = cal_.count_steps(d, limit, steps_);
    if (u > d) {
      if (!add_stretch_steps(*stretch)) return std::nullopt;
      d = u;
    }
    // A step from d that leaves the stretch is taken by itself; a fixing waits for the top of
    // the walk, and the stretch's own end starts the next stretch.
    if (d < to_ && d != stretch->end && !fixed_on(d)) return single_step(d);
    return d;
  }

  // Adds the counted steps inside a stretch of rate c: one log1p per step length.
  bool add_stretch_steps(const Stretch& stretch) {
    const double c = rates_.rate(stretch);
    const bool has_gradient = rates_.has_gradient(stretch);
    // d sum / d c and d2 sum / d c2, wanted only for a rate with a gradient
    double k = 0.0, k2 = 0.0;
    auto add_steps = [&](int32_t g, int32_t count) {
      const double w = static_cast<double>(g) / basis_;
      const double n = static_cast<double>(count);
      if (sp_.averaged) {
        sum_ += c * w * n;
        k += w * n;
        return true;
      }
      const double x = (c + (isda_ ? spread() : 0.0)) * w;
      if (!(x > -1.0)) return false;
      sum_ += n * log1p_small(x);
      if (has_gradient) {
        const double q = w / (1.0 + x);
        k += n * q;
        k2 -= n * (q * q);
      }
      return true;
    };
    for (int32_t g = 1; g <= steps_.longest; ++g) {
      // Read and cleared for the next stretch.
      const int32_t count = std::exchange(steps_.count[static_cast<std::size_t>(g)], 0);
      if (count != 0 && !add_steps(g, count)) return false;
    }
    for (const auto& [g, count] : steps_.longer)
      if (!add_steps(g, count)) return false;
    if (!has_gradient) return true;
    if (!rates_.add(stretch, k, 1.0)) return false;
    rates_.end_step(k2);
    return true;
  }

  // The rate from the sum: the mean plus the spread, or the compounded product less one.
  Value finish() {
    const double D = year_fraction(sp_.convention, sp_.start, sp_.end);
    if (sp_.averaged) return std::move(rates_).result(sum_ / D + spread(), 1.0 / D);
    const double rate = std::expm1(sum_) / D + (isda_ ? 0.0 : spread());
    if (rates_.constant()) return std::move(rates_).result(rate, 0.0);
    return std::move(rates_).result(rate, std::exp(sum_) / D);
  }

  const WalkPlan& sp_;
  Rates& rates_;
  const BusinessCalendar& cal_;
  const bool isda_;
  double basis_ = 0.0;
  Date from_, to_, last_;
  // The walk's days with a fixing, in date order, and the next one to meet.
  std::vector<std::pair<Date, double>> fixed_;
  std::size_t next_fixed_ = 0;
  // The sum of log-factors, or of weighted rates when averaged; `rates_` collects its
  // derivatives.
  double sum_ = 0.0;
  calendar::StepCounts steps_;
};

template <class Rates>
std::optional<typename Rates::Value> closed_form(const WalkPlan& sp, Rates&& rates) {
  return ClosedForm<Rates>(sp, rates).run();
}

}  // namespace

bool has_closed_form(const FixingMethod& method, DayCountConvention convention) {
  return closed_form_covers(walk_kind(method).walk, convention);
}

Number rfr_rate(const FixingMethod& method, Date start, Date end, DayCountConvention convention,
                ForecastWalk& forecast, const Fixings* fixings, double spread,
                SpreadMethod spread_method, const BusinessCalendar& calendar) {
  const WalkPlan plan =
      make_spec(method, start, end, convention, fixings, spread, spread_method, calendar);
  if (std::optional<Number> rate = closed_form(plan, DenseRates(forecast, !plan.averaged)))
    return std::move(*rate);
  return literal_walk(plan, forecast.curve());
}

Number rfr_rate(const FixingMethod& method, Date start, Date end, DayCountConvention convention,
                const curves::CurveQuery& curve, const Fixings* fixings, double spread,
                SpreadMethod spread_method, const BusinessCalendar& calendar) {
  ForecastWalk forecast(curve);
  return rfr_rate(method, start, end, convention, forecast, fixings, spread, spread_method,
                  calendar);
}

std::optional<double> rfr_rate_terms(const FixingMethod& method, Date start, Date end,
                                     DayCountConvention convention, ForecastWalk& forecast,
                                     const Fixings* fixings, double spread,
                                     SpreadMethod spread_method, const BusinessCalendar& calendar,
                                     RateTerms& terms) {
  terms.parts.clear();
  // A period crosses a few stretches; the parts keep their room from one period to the next.
  if (terms.parts.capacity() == 0) terms.parts.reserve(4);
  terms.scale = 0.0;
  const WalkPlan plan =
      make_spec(method, start, end, convention, fixings, spread, spread_method, calendar);
  return closed_form(plan, TermRates(forecast, terms));
}

std::optional<double> rfr_rate_terms(const FixingMethod& method, Date start, Date end,
                                     DayCountConvention convention, const curves::CurveQuery& curve,
                                     const Fixings* fixings, double spread,
                                     SpreadMethod spread_method, const BusinessCalendar& calendar,
                                     RateTerms& terms) {
  ForecastWalk forecast(curve);
  return rfr_rate_terms(method, start, end, convention, forecast, fixings, spread, spread_method,
                        calendar, terms);
}

namespace detail {

Number rfr_rate_reference(const FixingMethod& method, Date start, Date end,
                          DayCountConvention convention, const curves::CurveQuery& curve,
                          const Fixings* fixings, double spread, SpreadMethod spread_method,
                          const BusinessCalendar& calendar) {
  const WalkPlan plan =
      make_spec(method, start, end, convention, fixings, spread, spread_method, calendar);
  return literal_walk(plan, curve);
}

}  // namespace detail
}  // namespace korb::cashflows
