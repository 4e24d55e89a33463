// SPDX-License-Identifier: MIT
#include "cashflows/rfr_rate.hpp"
#include "core/overloaded.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "calendar/date_arithmetic.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/internal_error.hpp"
#include "marketcurves/interpolation/simple.hpp"
#include "marketcurves/node_curves.hpp"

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

WalkPlan make_spec(const FixingMethod& method, Date start, Date end, DayCountConvention convention,
               const Fixings* fixings, double spread, SpreadMethod spread_method,
               const BusinessCalendar& calendar) {
  WalkPlan plan{Walk::PaymentDelay, 0,      false,         start,    end,
            convention,        fixings, spread,        spread_method, &calendar};
  std::visit(Overloaded{
                 [&](const fixing::RFRPaymentDelay&) {},
                 [&](const fixing::RFRObservationShift& m) {
                   plan.walk = Walk::ObservationShift;
                   plan.n = m.days;
                 },
                 [&](const fixing::RFRLockout& m) {
                   plan.walk = Walk::Lockout;
                   plan.n = m.days;
                 },
                 [&](const fixing::RFRLookback& m) {
                   plan.walk = Walk::Lookback;
                   plan.n = m.days;
                 },
                 [&](const fixing::RFRPaymentDelayAverage&) { plan.averaged = true; },
                 [&](const fixing::RFRObservationShiftAverage& m) {
                   plan.walk = Walk::ObservationShift;
                   plan.n = m.days;
                   plan.averaged = true;
                 },
                 [&](const fixing::RFRLookoutAverage& m) {
                   plan.walk = Walk::Lockout;
                   plan.n = m.days;
                   plan.averaged = true;
                 },
                 [&](const fixing::RFRLookbackAverage& m) {
                   plan.walk = Walk::Lookback;
                   plan.n = m.days;
                   plan.averaged = true;
                 },
             },
             method);
  return plan;
}

// The first business day strictly after d. The calendar is checked once per walk instead of
// once per day, as add_business_days would.
class NextBusinessDay {
 public:
  explicit NextBusinessDay(const BusinessCalendar& calendar) : calendar_(calendar) {}
  Date operator()(Date d) {
    if (!checked_) {
      calendar::require_business_weekday(calendar_);
      checked_ = true;
    }
    do d = d.add_days(1);
    while (!calendar_.is_business_day(d));
    return d;
  }

 private:
  const BusinessCalendar& calendar_;
  bool checked_ = false;
};

// n business days before d.
Date shift_back(Date d, int32_t n, const BusinessCalendar& calendar) {
  if (n == std::numeric_limits<int32_t>::min()) internal_error("date overflow");
  return calendar::add_business_days(d, -n, calendar);
}

template <class V, class Token>
struct Quote {
  V value;
  Token token;
  bool from_curve;
};

// Steps 3 and 4 of the walk, written once over the value kind of the source: Number for the
// reference, double for the log-linear fast paths (which also collect sparse sensitivities).
template <class Source>
typename Source::Value walk(const WalkPlan& sp, Source& src) {
  using V = typename Source::Value;
  using Q = Quote<V, typename Source::Token>;
  const double D = year_fraction(sp.convention, sp.start, sp.end);
  const double s = sp.spread / 100.0;
  const bool isda = !sp.averaged && sp.spread_method == SpreadMethod::ISDACompounding;
  const bool use_fixings = sp.fixings != nullptr && !sp.fixings->empty();
  NextBusinessDay next(*sp.calendar);
  // The running part of the sensitivities: a local, so that it stays in registers.
  typename Source::Sens sens{};

  // The day's steps inline into the loops below.
  auto quote = [&](Date obs, Date a, Date b) __attribute__((always_inline)) -> Q {
    if (use_fixings) {
      const auto it = sp.fixings->find(obs);
      if (it != sp.fixings->end()) return Q{V(it->second / 100.0), {}, false};
    }
    auto r = src.curve_rate(a, b);
    return Q{std::move(r.value), r.token, true};
  };

  V acc = sp.averaged ? V(0.0) : V(1.0);
  auto combine = [&](const Q& q, double w) __attribute__((always_inline)) {
    if (sp.averaged) {
      acc = std::move(acc) + q.value * w;
    } else if (isda) {
      acc = std::move(acc) * (1.0 + (q.value + s) * w);
    } else {
      acc = std::move(acc) * (1.0 + q.value * w);
    }
    if constexpr (Source::kSparse) {
      // d(factor) / factor = (w / factor) dr; an average adds w dr.
      if (q.from_curve) {
        const double r = isda ? q.value + s : q.value;
        src.add_sensitivity(sens, q.token, w, sp.averaged ? 1.0 : 1.0 + r * w);
      }
    }
  };

  auto yf = [&](Date a, Date b) { return year_fraction(sp.convention, a, b); };

  switch (sp.walk) {
    case Walk::PaymentDelay:
    case Walk::ObservationShift: {
      Date from = sp.start, to = sp.end;
      if (sp.walk == Walk::ObservationShift) {
        from = shift_back(sp.start, sp.n, *sp.calendar);
        to = shift_back(sp.end, sp.n, *sp.calendar);
      }
      for (Date d = from; d < to;) {
        const Date nx = next(d);
        const double w = yf(d, nx);
        combine(quote(d, d, nx), w);
        d = nx;
      }
      break;
    }
    case Walk::Lookback: {
      if (sp.start < sp.end) {
        Date ob = shift_back(sp.start, sp.n, *sp.calendar);
        for (Date d = sp.start; d < sp.end;) {
          const Date nx = next(d);
          const double w = yf(d, nx);
          const Date ob_next = shift_back(nx, sp.n, *sp.calendar);
          combine(quote(ob, ob, ob_next), w);
          d = nx;
          ob = ob_next;
        }
      }
      break;
    }
    case Walk::Lockout: {
      std::size_t count = 0;
      for (Date d = sp.start; d < sp.end; d = next(d)) ++count;
      if (count == 0) index_out_of_bounds(0, 0);
      // A negative count compares as a large unsigned number, so it freezes every day.
      const uint64_t n = static_cast<uint32_t>(sp.n);
      const std::size_t m = count > n ? count - static_cast<std::size_t>(n) : 0;
      const std::size_t j = m >= 1 ? m - 1 : 0;
      std::optional<Q> frozen;
      Date d = sp.start;
      for (std::size_t k = 0; k < count; ++k) {
        const Date e = k + 1 < count ? next(d) : sp.end;
        const double w = yf(d, e);
        if (k < m) {
          Q q = quote(d, d, e);
          if (k == j) frozen = q;
          combine(q, w);
        } else {
          if (!frozen) frozen = quote(d, d, e);  // m = 0: the first day is the frozen one
          combine(*frozen, w);
        }
        d = e;
      }
      break;
    }
  }

  if constexpr (Source::kSparse) src.finish(sens, sp.averaged ? 1.0 / D : acc / D);
  if (sp.averaged) return std::move(acc) / D + s;
  if (isda) return (std::move(acc) - 1.0) / D;
  return (std::move(acc) - 1.0) / D + s;
}

// Every daily rate from the curve's forward_rate, in Number arithmetic.
class ReferenceSource {
 public:
  using Value = Number;
  struct Token {};
  struct Sens {};
  static constexpr bool kSparse = false;

  struct Rate {
    Number value;
    Token token;
  };

  explicit ReferenceSource(const curves::CurveQuery& curve) : curve_(curve) {}
  Rate curve_rate(Date a, Date b) const { return {curve_.forward_rate(a, b), {}}; }

 private:
  const curves::CurveQuery& curve_;
};

// The forward rates of a log-linear discount curve, -ln(DF(b) / DF(a)) / t, computed from the
// node logarithms with the very operations of the curve, so the values are bit-identical to
// its forward_rate. The discount factor at the end of one day serves as the start of the next
// and the interval search starts from the last interval. With `Grad` the node values are Duals
// on one variable set, and each rate's sensitivity is collected per node: a day's rate depends
// on the log-values of at most four nodes, so no dual arithmetic runs per day. A daily table of
// the same nodes, when given, supplies the discount factors, interval weights and weekday-step
// rates of the days it covers, so that such a day costs no exp and no log.
// Consecutive days mostly fall inside one node interval, where a day's rate moves only with the
// difference of the interval's two log-values: such days add into one running coefficient of
// that difference (Sens, held by the walk), which reaches the per-node array when the walk
// leaves the interval, so such a day costs one division and no store.
template <bool Grad>
class LogLinearSource {
 public:
  using Value = double;
  struct Point {
    double df;
    std::size_t lo;
    double w;
  };
  struct Token {
    Point a;
    Point b;
    // The rate's year fraction; on a stepped table day, where only the derivatives read it, a
    // product by the reciprocal basis.
    double f;
  };
  static constexpr std::size_t kNoInterval = static_cast<std::size_t>(-1);
  struct Sens {
    std::size_t lo = kNoInterval;  // The interval of the running coefficient.
    double run = 0.0;              // The coefficient of dln_hi - dln_lo since the last flush.
    bool used = false;             // Whether any rate came from the curve.
  };
  static constexpr bool kSparse = Grad;
  // The token travels by value with its rate: a round trip through memory costs a stalled load.
  struct Rate {
    double value;
    Token token;
  };

  LogLinearSource(const std::vector<double>& x, const std::vector<double>& ln, double last_value,
                  DayCountConvention convention, const curves::DailyTable* table)
      : x_(x),
        ln_(ln),
        last_value_(last_value),
        convention_(convention),
        table_(table),
        basis_(calendar::actual_days_basis(convention)) {
    if constexpr (Grad) alpha_.assign(x.size(), 0.0);
    if (table_ != nullptr) {
      first_ = table_->first_ordinal();
      days_ = static_cast<int64_t>(table_->size());
    }
  }

  [[gnu::always_inline]] Rate curve_rate(Date a, Date b) {
    // Both ends inside the table: its discount factors, and its rate on a weekday step.
    const int64_t ia = int64_t{a.ordinal()} - first_;
    const int64_t ib = int64_t{b.ordinal()} - first_;
    if (ia >= 0 && ib < days_) {
      const auto i = static_cast<std::size_t>(ia);
      const auto j = static_cast<std::size_t>(ib);
      have_last_ = false;
      const bool stepped = ib - ia == table_->step(i);
      if constexpr (!Grad) {
        if (stepped) return {table_->rate(i), {}};
        return {-std::log(table_->df(j) / table_->df(i)) / year_fraction(convention_, a, b), {}};
      } else {
        // The derivatives alone read a stepped day's year fraction: a product, not a quotient.
        const double f = stepped && basis_ != 0.0
                             ? static_cast<double>(ib - ia) * (1.0 / basis_)
                             : year_fraction(convention_, a, b);
        const Token t{Point{table_->df(i), table_->lo(i), table_->weight(i)},
                      Point{table_->df(j), table_->lo(j), table_->weight(j)}, f};
        if (stepped) return {table_->rate(i), t};
        return {-std::log(table_->df(j) / table_->df(i)) / f, t};
      }
    }
    const double f = year_fraction(convention_, a, b);
    const Point pa = have_last_ && a == last_date_ ? last_.b : point(a);
    const Point pb = point(b);
    last_ = Token{pa, pb, f};
    last_date_ = b;
    have_last_ = true;
    return {-std::log(pb.df / pa.df) / f, last_};
  }

  /// Adds (w / den) dr of the token's rate to the sensitivities.
  [[gnu::always_inline]] void add_sensitivity(Sens& s, const Token& t, double w, double den) {
    // dr = -(de_b - de_a) / f, with e the interpolated log-value at each end.
    const double k = w / (den * t.f);
    s.used = true;
    if (t.a.lo == t.b.lo) {
      // Inside one interval de_b - de_a = (w_b - w_a) (dln_hi - dln_lo).
      if (t.a.lo != s.lo) {
        flush(s);
        s.lo = t.a.lo;
      }
      s.run += k * (t.a.w - t.b.w);
      return;
    }
    alpha_[t.b.lo] -= k * (1.0 - t.b.w);
    alpha_[t.b.lo + 1] -= k * t.b.w;
    alpha_[t.a.lo] += k * (1.0 - t.a.w);
    alpha_[t.a.lo + 1] += k * t.a.w;
  }
  /// Ends the walk: the running coefficient into the per-node array, and the result's scale.
  void finish(Sens& s, double scale) {
    flush(s);
    used_ = s.used;
    scale_ = scale;
  }
  bool used_curve() const { return used_; }
  /// Returns the sensitivity of the walk's sum to each node's log-value.
  const std::vector<double>& alpha() const { return alpha_; }
  double scale() const { return scale_; }

 private:
  Point point(Date date) {
    const double d = static_cast<double>(date.ordinal());
    const std::size_t n = x_.size();
    if (d >= x_[n - 1]) return Point{last_value_, n - 2, 1.0};
    if (!(d > x_[hint_] && d <= x_[hint_ + 1])) hint_ = curves::index_left(x_, d);
    const std::size_t lo = hint_;
    const double w = (d - x_[lo]) / (x_[lo + 1] - x_[lo]);
    return Point{std::exp((ln_[lo + 1] - ln_[lo]) * w + ln_[lo]), lo, w};
  }

  void flush(Sens& s) {
    if (s.lo == kNoInterval) return;
    alpha_[s.lo + 1] += s.run;
    alpha_[s.lo] -= s.run;
    s.run = 0.0;
    s.lo = kNoInterval;
  }

  const std::vector<double>& x_;
  const std::vector<double>& ln_;
  double last_value_;
  DayCountConvention convention_;
  const curves::DailyTable* table_;
  double basis_;  // The days per year of an actual-days convention, else 0.
  int64_t first_ = 0;
  int64_t days_ = 0;
  std::size_t hint_ = 0;
  Token last_{};
  Date last_date_{};
  bool have_last_ = false;
  std::vector<double> alpha_;
  double scale_ = 0.0;
  bool used_ = false;
};

bool strictly_increasing(const std::vector<double>& x) {
  for (std::size_t i = 1; i < x.size(); ++i)
    if (!(x[i - 1] < x[i])) return false;
  return true;
}

// Returns the rate through a log-linear fast path, or nothing when the curve is not a
// log-linear discount curve of float nodes or of Duals on one shared set.
std::optional<Number> fast_rate(const WalkPlan& plan, const curves::CurveQuery& curve) {
  const auto* dc = dynamic_cast<const curves::DiscountCurve*>(&curve);
  if (dc == nullptr || !std::holds_alternative<curves::LogLinear>(dc->interpolator)) return {};
  const curves::Nodes& nodes = dc->nodes;
  // A table built from other nodes (changed since) is never read.
  const curves::DailyTable* table = dc->daily_table.get();
  if (table != nullptr && !table->matches(nodes, dc->convention)) table = nullptr;
  if (table == nullptr && (nodes.size() < 2 || !strictly_increasing(nodes.day_numbers())))
    return {};
  if (const auto* y = std::get_if<std::vector<double>>(&nodes.values())) {
    LogLinearSource<false> src(nodes.day_numbers(), nodes.log_values(), y->back(), dc->convention,
                               table);
    return Number(walk(plan, src));
  }
  const auto* y = std::get_if<std::vector<Dual>>(&nodes.values());
  if (y == nullptr) return {};
  const autodiff::VarsPtr& vars = y->front().vars;
  std::vector<double> ln;
  if (table == nullptr) ln.reserve(y->size());
  for (const Dual& v : *y) {
    // Sets with the same names in the same order combine position by position, as one set.
    const bool same_set = v.vars == vars || autodiff::vars_cmp(v.vars, vars) ==
                                                autodiff::VarsRelation::Equal;
    if (!same_set || v.dual.size() != vars->size()) return {};
    if (table == nullptr) ln.push_back(std::log(v.real));
  }
  LogLinearSource<true> src(nodes.day_numbers(), table != nullptr ? table->log_values() : ln,
                            y->back().real, dc->convention, table);
  const double value = walk(plan, src);
  if (!src.used_curve()) return Number(value);
  // d(result) = scale * sum_i alpha_i * dv_i / v_i.
  std::vector<double> grad(vars->size(), 0.0);
  for (std::size_t i = 0; i < y->size(); ++i) {
    const double a = src.alpha()[i];
    if (a == 0.0) continue;
    const double q = a * (1.0 / (*y)[i].real);
    const std::vector<double>& g = (*y)[i].dual;
    for (std::size_t v = 0; v < grad.size(); ++v) grad[v] += q * g[v];
  }
  for (double& g : grad) g *= src.scale();
  return Number(Dual{vars, std::move(grad), value});
}

}  // namespace

Number rfr_rate(const FixingMethod& method, Date start, Date end, DayCountConvention convention,
                const curves::CurveQuery& curve, const Fixings* fixings, double spread,
                SpreadMethod spread_method, const BusinessCalendar& calendar) {
  const WalkPlan plan =
      make_spec(method, start, end, convention, fixings, spread, spread_method, calendar);
  if (std::optional<Number> fast = fast_rate(plan, curve)) return std::move(*fast);
  ReferenceSource src(curve);
  return walk(plan, src);
}

namespace detail {

Number rfr_rate_reference(const FixingMethod& method, Date start, Date end,
                          DayCountConvention convention, const curves::CurveQuery& curve,
                          const Fixings* fixings, double spread, SpreadMethod spread_method,
                          const BusinessCalendar& calendar) {
  const WalkPlan plan =
      make_spec(method, start, end, convention, fixings, spread, spread_method, calendar);
  ReferenceSource src(curve);
  return walk(plan, src);
}

}  // namespace detail
}  // namespace korb::cashflows
