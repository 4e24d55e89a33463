// SPDX-License-Identifier: MIT
#include "marketcurves/daily_table.hpp"

#include <cmath>
#include <cstring>
#include <limits>

#include "marketcurves/interpolation/simple.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

namespace {

std::vector<double> real_parts(const Nodes& nodes) {
  if (const auto* y = std::get_if<std::vector<double>>(&nodes.values())) return *y;
  std::vector<double> out;
  if (const auto* y = std::get_if<std::vector<Dual>>(&nodes.values())) {
    out.reserve(y->size());
    for (const Dual& v : *y) out.push_back(v.real);
  }
  return out;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

}  // namespace

std::shared_ptr<const DailyTable> DailyTable::build(const Nodes& nodes,
                                                    calendar::DayCountConvention convention) {
  if (nodes.size() < 2 || nodes.kind() == 2) return nullptr;
  const std::vector<double>& x = nodes.day_numbers();
  for (std::size_t i = 1; i < x.size(); ++i)
    if (!(x[i - 1] < x[i])) return nullptr;
  const std::size_t n = x.size();
  if (n - 1 > std::numeric_limits<uint32_t>::max()) return nullptr;

  std::shared_ptr<DailyTable> t(new DailyTable());
  t->x_ = x;
  t->reals_ = real_parts(nodes);
  if (nodes.kind() == 0) {
    t->ln_ = nodes.log_values();
  } else {
    t->ln_.reserve(n);
    for (double v : t->reals_) t->ln_.push_back(std::log(v));
  }
  t->convention_ = convention;
  t->first_ = nodes.date(0).ordinal();
  const int32_t last = nodes.date(n - 1).ordinal();
  const std::size_t days = static_cast<std::size_t>(last - t->first_) + 1;
  t->df_.resize(days);
  t->lo_.resize(days);
  t->w_.resize(days);
  t->step_.assign(days, 0);
  t->rate_.assign(days, std::numeric_limits<double>::quiet_NaN());

  // The interval and weight of index_left and the log-linear formula, as the curve evaluates
  // them; the last node day takes the last value.
  const std::vector<double>& ln = t->ln_;
  std::size_t lo = 0;
  for (std::size_t i = 0; i < days; ++i) {
    const double d = static_cast<double>(t->first_) + static_cast<double>(i);
    if (d >= x[n - 1]) {
      t->df_[i] = t->reals_[n - 1];
      t->lo_[i] = static_cast<uint32_t>(n - 2);
      t->w_[i] = 1.0;
      continue;
    }
    while (d > x[lo + 1]) ++lo;
    const double w = (d - x[lo]) / (x[lo + 1] - x[lo]);
    t->df_[i] = log_linear_from_logs(ln[lo], ln[lo + 1], w);
    t->lo_[i] = static_cast<uint32_t>(lo);
    t->w_[i] = w;
  }

  // The forward rate to the next weekday: the one step of a weekend-only calendar, and of
  // most steps of any other.
  const Date first = nodes.date(0);
  for (std::size_t i = 0; i < days; ++i) {
    const Date a = first.add_days(static_cast<int32_t>(i));
    const int32_t wd = a.weekday();
    const int32_t g = wd == 4 ? 3 : wd == 5 ? 2 : 1;
    if (i + static_cast<std::size_t>(g) >= days) break;
    // A convention that needs more than two dates has no rates here: the walk asks for the
    // year fraction itself and reports its error as before.
    const double basis = calendar::actual_days_basis(convention);
    const Result<double> f =
        basis != 0.0 ? Result<double>(static_cast<double>(g) / basis)
                     : calendar::dcf(convention, a, a.add_days(g), calendar::DcfOptions{});
    if (!f) break;
    t->step_[i] = static_cast<uint8_t>(g);
    t->rate_[i] = -std::log(t->df_[i + static_cast<std::size_t>(g)] / t->df_[i]) / *f;
  }
  return t;
}

bool DailyTable::matches(const Nodes& nodes, calendar::DayCountConvention convention) const {
  if (convention != convention_ || nodes.kind() == 2) return false;
  if (!same_bits(nodes.day_numbers(), x_)) return false;
  if (const auto* y = std::get_if<std::vector<double>>(&nodes.values()))
    return same_bits(*y, reals_);
  const auto& y = std::get<std::vector<Dual>>(nodes.values());
  if (y.size() != reals_.size()) return false;
  for (std::size_t i = 0; i < y.size(); ++i)
    if (std::memcmp(&y[i].real, &reals_[i], sizeof(double)) != 0) return false;
  return true;
}

}  // namespace korb::curves
